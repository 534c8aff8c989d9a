// The 52 committed palette pictures, read back with the strict GIF reader and
// held against the table of cells: size, frames and their delays, looping
// block, transparent colour, and how each one sits on the white palette box.

#include "assetgen/gifinfo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace zib;

namespace {

namespace gif = zib::gif;

const std::string kAssets = ZIB_ASSETS_DIR;

struct Cell {
    int width;
    int height;
    std::vector<int> delays; // one per frame, hundredths of a second; a still picture has {0}
    bool loops;              // NETSCAPE2.0 block with loop count 0
    bool transparent;
};

const std::vector<int> kStill{0};
const std::vector<int> kBat(10, 10);
const std::vector<int> kCake(8, 20);

// clang-format off
const Cell kCells[] = {
    {19, 19, kStill, false, false},  //  0 smiling
    {19, 19, kStill, false, false},  //  1 surprised
    {19, 19, kStill, false, true },  //  2 winking
    {19, 19, kStill, false, false},  //  3 confused
    {19, 19, kStill, true,  true },  //  4 crying
    {19, 19, {50, 10, 10, 10}, true, true},  //  5 party horn
    {19, 19, kStill, false, false},  //  6 grin
    {19, 19, kStill, false, false},  //  7 tongue out
    {19, 19, kStill, false, false},  //  8 sad
    {19, 19, kStill, false, false},  //  9 blushing
    {19, 19, kStill, false, false},  // 10 angry
    {19, 19, kStill, false, false},  // 11 devil
    {19, 19, {20, 50, 20, 50}, true, true},  // 12 eyes rolling
    {19, 19, kStill, false, false},  // 13 thumb up
    {19, 19, kStill, false, false},  // 14 thumb down
    {19, 19, kStill, false, false},  // 15 coffee
    {19, 19, kStill, false, false},  // 16 beer
    {19, 19, kStill, false, false},  // 17 cocktail
    {19, 19, kStill, false, false},  // 18 girl
    {19, 19, kStill, false, false},  // 19 boy
    {19, 19, kBat,   true,  true },  // 20 bat
    {17, 19, kCake,  true,  true },  // 21 birthday cake
    {19, 19, kStill, false, false},  // 22 heart
    {19, 19, kStill, false, false},  // 23 broken heart
    {19, 19, kStill, false, false},  // 24 rose
    {19, 19, kStill, false, false},  // 25 wilted rose
    {19, 19, kStill, false, false},  // 26 lips
    {19, 19, kStill, false, false},  // 27 gift
    {19, 19, kStill, false, false},  // 28 camera
    {19, 19, kStill, false, false},  // 29 cat
    {19, 19, kStill, false, false},  // 30 dog
    {19, 19, kStill, false, false},  // 31 light bulb
    {19, 19, kStill, false, false},  // 32 musical note
    {19, 19, kStill, false, false},  // 33 star
    {19, 19, kStill, false, false},  // 34 envelope
    {19, 19, kStill, false, false},  // 35 clock
    {19, 19, kStill, false, true },  // 36 snail
    {19, 19, kStill, false, false},  // 37 telephone receiver
    {19, 19, kStill, false, true },  // 38 mobile phone
    {19, 19, kStill, false, true },  // 39 football
    {19, 19, kStill, false, true },  // 40 pizza
    {19, 19, kStill, false, true },  // 41 car
    {19, 19, kStill, false, true },  // 42 umbrella
    {19, 19, kStill, false, true },  // 43 computer
    {19, 19, kStill, true,  true },  // 44 storm cloud
    {19, 19, kStill, false, true },  // 45 island
    {19, 19, kStill, false, true },  // 46 aeroplane
    {19, 19, kStill, false, true },  // 47 plate
    {19, 19, kStill, false, false},  // 48 film reel
    {19, 19, kStill, false, false},  // 49 moon
    {19, 19, kStill, false, false},  // 50 two figures
    {19, 19, kStill, false, true },  // 51 zipped mouth
};
// clang-format on
static_assert(std::size(kCells) == 52, "one row per cell, in index order");

std::string pathOf(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "/palette/%02d.gif", index);
    return kAssets + name;
}

// The parameter is the cell index, which is also the row's place in the table.
class PalettePicture : public ::testing::TestWithParam<int> {};

TEST_P(PalettePicture, MatchesItsRowAndSitsOnWhite) {
    const Cell &c = kCells[GetParam()];
    gif::Info info;
    ASSERT_NO_THROW(info = gif::readFile(pathOf(GetParam()))) << pathOf(GetParam());

    EXPECT_EQ(info.version, "89a");
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.looping, c.loops);
    if (info.looping) {
        EXPECT_EQ(info.loopCount, 0);
    }

    ASSERT_EQ(info.frames.size(), c.delays.size());
    ASSERT_FALSE(info.colors.empty()) << "needs a global colour table";
    std::set<int> used;
    for (std::size_t i = 0; i < info.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const gif::Frame &f = info.frames[i];
        EXPECT_EQ(f.delay, c.delays[i]);
        EXPECT_EQ(f.left, 0);
        EXPECT_EQ(f.top, 0);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_TRUE(f.localColors.empty());
        if (c.transparent) {
            EXPECT_GE(f.transparent, 0);
            EXPECT_LT(f.transparent, static_cast<int>(info.colors.size()));
            EXPECT_EQ(f.transparent, info.frames[0].transparent)
                << "one transparent colour throughout";
        } else {
            EXPECT_EQ(f.transparent, -1);
        }
        used.insert(f.indices.begin(), f.indices.end());
        // An animation whose frame repeats the one before it does not move.
        if (info.frames.size() > 1) {
            const gif::Frame &previous =
                info.frames[(i + info.frames.size() - 1) % info.frames.size()];
            EXPECT_TRUE(f.indices != previous.indices) << "same pixels as the frame before";
        }
    }
    if (c.transparent) {
        used.insert(info.frames[0].transparent);
    }

    // Indices stay inside the table, which is the smallest power of two that holds them.
    ASSERT_FALSE(used.empty());
    EXPECT_LT(*used.rbegin(), static_cast<int>(info.colors.size()));
    std::size_t fit = 2;
    while (fit < used.size())
        fit *= 2;
    EXPECT_EQ(info.colors.size(), fit) << used.size() << " colours in use";

    // The top-left pixel is background: transparent, or the box's white carried in the table.
    const gif::Frame &first = info.frames[0];
    const int corner = first.at(0, 0);
    if (c.transparent) {
        EXPECT_EQ(corner, first.transparent);
    } else {
        ASSERT_LT(corner, static_cast<int>(info.colors.size()));
        const gif::Rgb &rgb = info.colors[static_cast<std::size_t>(corner)];
        EXPECT_TRUE(rgb.r == 255 && rgb.g == 255 && rgb.b == 255)
            << "corner colour " << int(rgb.r) << "," << int(rgb.g) << "," << int(rgb.b);
    }
}

INSTANTIATE_TEST_SUITE_P(Palette, PalettePicture, ::testing::Range(0, 52),
                         [](const ::testing::TestParamInfo<int> &info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "cell%02d", info.param);
                             return std::string(name);
                         });

} // namespace
