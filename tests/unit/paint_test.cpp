// The painters against a recording fake of the platform calls: the bands FadeBox fills, in
// colour and rows, and the lines spProg draws.

#include "tests/unit/fake_win32.h"

#include "paint/fadebox.h"
#include "paint/spprog.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

namespace {

using platform::ColorRef;

constexpr qint32 kSky = 0x00FFBC79;  // RGB(121, 188, 255)
constexpr qint32 kNavy = 0x008C4600; // RGB(0, 70, 140)

constexpr ColorRef rgb(int r, int g, int b) {
    return ColorRef(r + 256 * g + 65536 * b);
}

// A surface offering the four properties by name. Its sizes read in pixels only in scale
// mode 3; in any other mode they read as twips, so reading them too early shows.
struct FakeSurface {
    int widthPixels = 353;
    int heightPixels = 239;
    qint32 mode = 1;
    int dcReads = 0;

    qint32 ScaleMode() const { return mode; }
    void setScaleMode(qint32 m) { mode = m; }
    float ScaleWidth() const { return float(mode == 3 ? widthPixels : widthPixels * 15); }
    float ScaleHeight() const { return float(mode == 3 ? heightPixels : heightPixels * 15); }
    platform::Handle hDC() { return 0x500 + dcReads++; } // a new context at every read
};

struct Fade : ::testing::Test {
    fakes::Win32 api;
    platform::ScopedWin32 installed{api};
    FakeSurface surface;

    const std::vector<fakes::Win32::Fill> &paint(qint32 start = kSky, qint32 end = kNavy) {
        paint::FadeBox(surface, start, end);
        return api.fills;
    }
};

TEST_F(Fade, StartupColoursGiveEachBandItsRoundedColour) {
    const auto &fills = paint();
    ASSERT_EQ(fills.size(), 64u);
    const struct {
        int band;
        ColorRef color;
    } table[] = {
        {1, rgb(121, 188, 255)}, {2, rgb(119, 186, 253)}, {3, rgb(117, 184, 251)},
        {4, rgb(115, 182, 250)}, {17, rgb(91, 158, 226)}, // green from 158.5
        {32, rgb(62, 131, 199)}, {33, rgb(60, 129, 198)}, // red from 60.5, blue from 197.5
        {49, rgb(30, 100, 169)},                          // green from 99.5
        {64, rgb(2, 72, 142)},                            // one step short of the end colour
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.band);
        EXPECT_TRUE(fills[row.band - 1].painted);
        EXPECT_EQ(fills[row.band - 1].color, row.color);
    }
}

TEST_F(Fade, EachBandHasABrushOfItsOwnAndAFreshDeviceContext) {
    const auto &fills = paint();
    QStringList expected;
    for (int k = 0; k < 64; ++k)
        expected << QStringLiteral("CreateSolidBrush") << QStringLiteral("FillRect")
                 << QStringLiteral("DeleteObject");
    EXPECT_EQ(api.calls, expected);
    EXPECT_TRUE(api.liveBrushes.empty());
    EXPECT_EQ(surface.dcReads, 64);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(fills[k].hdc, 0x500 + k) << "band " << k + 1;
}

TEST_F(Fade, ABrushThatCannotBeMadeLeavesOnlyItsBandUnpainted) {
    api.refuseBrushNumber = 5;
    const auto &fills = paint();
    ASSERT_EQ(fills.size(), 64u);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(fills[k].painted, k != 4) << "band " << k + 1;
    EXPECT_TRUE(api.liveBrushes.empty());
}

// The bands from the running offset: rows round((k-1) h) up to round(k h), h = height / 64.
struct BandRows {
    int height;
    std::vector<std::array<int, 3>> rows; // band, top, bottom
    friend void PrintTo(const BandRows &b, std::ostream *os) { *os << "height " << b.height; }
};

class FadeRows : public Fade, public ::testing::WithParamInterface<BandRows> {};

TEST_P(FadeRows, BandsMeetAndPaintEveryRowOnceAcrossTheWidth) {
    surface.heightPixels = GetParam().height;
    const auto &fills = paint();
    ASSERT_EQ(fills.size(), 64u);
    for (const auto &[band, top, bottom] : GetParam().rows) {
        SCOPED_TRACE(band);
        EXPECT_EQ(fills[band - 1].rect.top, top);
        EXPECT_EQ(fills[band - 1].rect.bottom, bottom);
    }
    int expectedTop = 0;
    for (const auto &fill : fills) {
        EXPECT_EQ(fill.rect.left, 0);
        EXPECT_EQ(fill.rect.right, 353);
        EXPECT_EQ(fill.rect.top, expectedTop) << "a gap or an overlap";
        EXPECT_GE(fill.rect.bottom, fill.rect.top);
        expectedTop = fill.rect.bottom;
    }
    EXPECT_EQ(expectedTop, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, FadeRows,
    ::testing::Values(
        // Bands of 3 and 4 rows.
        BandRows{239, {{1, 0, 4}, {2, 4, 7}, {3, 7, 11}, {4, 11, 15}, {64, 235, 239}}},
        // h = 0.5: ties to even leave some bands empty.
        BandRows{32,
                 {{1, 0, 0},
                  {2, 0, 1},
                  {3, 1, 2},
                  {4, 2, 2},
                  {5, 2, 2},
                  {6, 2, 3},
                  {63, 31, 32},
                  {64, 32, 32}}},
        BandRows{0, {{1, 0, 0}, {64, 0, 0}}}),
    [](const auto &info) { return "Height" + std::to_string(info.param.height); });

TEST_F(Fade, EqualColoursFillFlatAndChannelsComeFromTruncatingDivision) {
    const struct {
        const char *name;
        qint32 color;
        ColorRef expected;
    } table[] = {
        {"plain", 0x00336699, 0x00336699},
        // -1 div 256 is 0, not -1: only the low byte survives.
        {"negative", -1, rgb(255, 0, 0)},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        api.fills.clear();
        for (const auto &fill : paint(row.color, row.color))
            EXPECT_EQ(fill.color, row.expected);
    }
}

TEST_F(Fade, AStartDarkerThanTheEndRisesWithNegativeSteps) {
    const auto &fills = paint(kNavy, kSky);
    EXPECT_EQ(fills[0].color, rgb(0, 70, 140));
    EXPECT_EQ(fills[32].color, rgb(60, 129, 198)); // ties from below go to even as well
    EXPECT_EQ(fills[63].color, rgb(119, 186, 253));
}

TEST_F(Fade, TheScaleModeComesBackAsItWas) {
    for (qint32 mode : {0, 1, 3}) {
        surface.mode = mode;
        paint();
        EXPECT_EQ(surface.mode, mode);
    }
}

TEST_F(Fade, AWidthBeyondTheIntegerRangeStopsWithOverflow) {
    struct Huge : FakeSurface {
        float ScaleWidth() const { return 3e9f; }
    } huge;
    EXPECT_THROW(paint::FadeBox(huge, kSky, kNavy), platform::RuntimeError);
    EXPECT_EQ(huge.mode, 3) << "the error leaves the scale mode unrestored";
    EXPECT_TRUE(api.fills.empty());
}

// ---- spProg

struct FakeBox {
    struct Line {
        float x1, y1, x2, y2;
        ColorRef color;
    };
    QStringList ops;
    std::vector<Line> lines;

    void Cls() { ops << QStringLiteral("Cls"); }
    void setScaleHeight(float h) { ops << QStringLiteral("ScaleHeight %1").arg(h); }
    void setScaleWidth(float w) { ops << QStringLiteral("ScaleWidth %1").arg(w); }
    void Line(float x1, float y1, float x2, float y2, ColorRef color) {
        if (lines.empty())
            ops << QStringLiteral("Line...");
        lines.push_back({x1, y1, x2, y2, color});
    }
    void Refresh() { ops << QStringLiteral("Refresh"); }
};

TEST(SpProg, ClampsAbove100AndDrawsNothingForZeroOrLess) {
    const struct {
        qint16 val, after;
        bool lines;
    } table[] = {
        {150, 100, true}, {100, 100, true}, {50, 50, true}, {0, 0, false}, {-5, -5, false}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.val);
        FakeBox box;
        qint16 val = row.val;
        paint::spProg(val, box);
        EXPECT_EQ(val, row.after);
        QStringList expected{QStringLiteral("Cls"), QStringLiteral("ScaleHeight 256"),
                             QStringLiteral("ScaleWidth 100")};
        if (row.lines)
            expected << QStringLiteral("Line...");
        expected << QStringLiteral("Refresh");
        EXPECT_EQ(box.ops, expected);
        ASSERT_EQ(box.lines.size(), row.lines ? 256u : 0u);
        for (std::size_t i = 0; i < box.lines.size(); ++i) {
            const auto &line = box.lines[i];
            EXPECT_EQ(line.x1, 0.0f);
            EXPECT_EQ(line.x2, float(row.after));
            EXPECT_EQ(line.y1, float(i));
            EXPECT_EQ(line.y2, float(i));
        }
    }
}

TEST(SpProg, RedFallsFrom255To76WithTiesToEven) {
    FakeBox box;
    qint16 val = 100;
    paint::spProg(val, box);
    ASSERT_EQ(box.lines.size(), 256u);
    const struct {
        int i, red;
    } table[] = {{0, 255}, {1, 254}, {5, 252}, {15, 244}, {25, 238}, {128, 165}, {255, 76}};
    for (const auto &row : table)
        EXPECT_EQ(box.lines[row.i].color, rgb(row.red, 0, 110)) << "line " << row.i;
    for (const auto &line : box.lines)
        EXPECT_EQ(line.color & 0xFFFF00u, rgb(0, 0, 110)) << "green 0 and blue 110";
}

// ---- QtWin32 without any widget

TEST(QtWin32Calls, BrushesAreCountedUntilDeletedAndUnknownHandlesFail) {
    platform::QtWin32 api;
    const platform::Handle a = api.CreateSolidBrush(rgb(1, 2, 3));
    const platform::Handle b = api.CreateSolidBrush(rgb(4, 5, 6));
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(api.liveBrushes(), 2);
    EXPECT_EQ(api.FillRect(0x7FFF0001, platform::Rect{0, 0, 1, 1}, a), 0) << "no such context";
    EXPECT_EQ(api.DeleteObject(a), 1);
    EXPECT_EQ(api.DeleteObject(a), 0);
    EXPECT_EQ(api.liveBrushes(), 1);
    EXPECT_EQ(api.DeleteObject(b), 1);
    EXPECT_EQ(api.liveBrushes(), 0);
    EXPECT_THROW(api.SetWindowPos(0x7FFF0001, platform::HWND_TOPMOST, 0, 0, 0, 0, 3),
                 platform::RuntimeError);
}

} // namespace
