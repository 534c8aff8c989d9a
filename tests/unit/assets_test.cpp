// The committed icon and pictures, read back byte by byte and through Qt's own
// decoders, and the generator that makes them.

#include "assetgen/gifinfo.h"
#include "assetgen/gifwrite.h"
#include "assetgen/icowrite.h"
#include "assetgen/pixelart.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace zib;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace gif = zib::gif;
namespace gen = zib::assetgen;

const std::string kAssets = ZIB_ASSETS_DIR;

Bytes readBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Image plugins (gif, ico) are found through the application object. It is
// never destroyed: Qt's globals may already be gone when statics are torn down.
void ensureApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "assets_test";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

QImage decodeWithQt(const Bytes &bytes, const char *format, int imageNumber = 0) {
    ensureApplication();
    QByteArray data(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    for (int i = 0; i < imageNumber; ++i)
        reader.jumpToNextImage();
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << format << " image " << imageNumber << ": "
                                 << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool sameRgb(const gif::Rgb &c, int r, int g, int b) {
    return c.r == r && c.g == g && c.b == b;
}

// Qt's decoding of a GIF's first frame must match ours pixel for pixel.
void expectQtAgrees(const Bytes &bytes, const gif::Info &info) {
    const QImage image = decodeWithQt(bytes, "gif");
    ASSERT_EQ(image.width(), info.width);
    ASSERT_EQ(image.height(), info.height);
    const gif::Frame &frame = info.frames.at(0);
    for (int y = 0; y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x) {
            const int index = frame.at(x, y);
            const QRgb pixel = image.pixel(x, y);
            if (index == frame.transparent) {
                ASSERT_EQ(qAlpha(pixel), 0) << x << "," << y;
            } else {
                const gif::Rgb &c = info.colors.at(static_cast<std::size_t>(index));
                ASSERT_EQ(pixel, qRgb(c.r, c.g, c.b)) << x << "," << y;
            }
        }
    }
}

// ---- the icon ------------------------------------------------------------------------------

int le16(const Bytes &b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t le32(const Bytes &b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) |
           (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

struct IcoImage {
    int width = 0, height = 0, directoryColors = 0, bits = 0, headerHeight = 0;
    std::uint32_t headerSize = 0, compression = 0;
    std::vector<gif::Rgb> colors;
    std::vector<int> indices;      // top row first
    std::vector<bool> transparent; // AND mask bit, top row first
};

// Parses a BMP-in-ICO file with palette images, checking that every image's
// bytes lie exactly where the directory says, end to end.
std::vector<IcoImage> parseIco(const Bytes &b) {
    std::vector<IcoImage> images;
    EXPECT_EQ(le16(b, 0), 0);
    EXPECT_EQ(le16(b, 2), 1) << "type 1 is an icon";
    const int count = le16(b, 4);
    std::size_t expectedOffset = 6 + 16 * static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * static_cast<std::size_t>(i);
        IcoImage img;
        img.width = b.at(e) == 0 ? 256 : b.at(e);
        img.height = b.at(e + 1) == 0 ? 256 : b.at(e + 1);
        img.directoryColors = b.at(e + 2);
        EXPECT_EQ(le16(b, e + 4), 1) << "planes";
        img.bits = le16(b, e + 6);
        const std::uint32_t size = le32(b, e + 8);
        const std::uint32_t offset = le32(b, e + 12);
        EXPECT_EQ(offset, expectedOffset) << "image " << i;
        expectedOffset = offset + size;

        img.headerSize = le32(b, offset);
        EXPECT_EQ(static_cast<int>(le32(b, offset + 4)), img.width);
        img.headerHeight = static_cast<int>(le32(b, offset + 8));
        EXPECT_EQ(le16(b, offset + 12), 1);
        EXPECT_EQ(le16(b, offset + 14), img.bits) << "header and directory disagree";
        img.compression = le32(b, offset + 16);

        const std::size_t entries = std::size_t{1} << img.bits;
        std::size_t at = offset + img.headerSize;
        for (std::size_t k = 0; k < entries; ++k, at += 4)
            img.colors.push_back({b.at(at + 2), b.at(at + 1), b.at(at)});
        const std::size_t xorRow = (static_cast<std::size_t>(img.width) * img.bits + 31) / 32 * 4;
        const std::size_t andRow = (static_cast<std::size_t>(img.width) + 31) / 32 * 4;
        const std::size_t xorStart = at;
        const std::size_t andStart = xorStart + xorRow * img.height;
        EXPECT_EQ(andStart + andRow * img.height, offset + size) << "image " << i << " size";
        for (int y = 0; y < img.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(img.height - 1 - y);
            for (int x = 0; x < img.width; ++x) {
                const int bitPos = x * img.bits;
                const int byte = b.at(xorStart + row * xorRow + bitPos / 8);
                img.indices.push_back((byte >> (8 - img.bits - bitPos % 8)) &
                                      ((1 << img.bits) - 1));
                img.transparent.push_back(
                    ((b.at(andStart + row * andRow + x / 8) >> (7 - x % 8)) & 1) != 0);
            }
        }
        images.push_back(img);
    }
    EXPECT_EQ(expectedOffset, b.size()) << "bytes after the last image";
    return images;
}

TEST(CommittedIcon, IsA1718ByteIconWithA16And256ColourImage) {
    const Bytes bytes = readBytes(kAssets + "/zib.ico");
    ASSERT_EQ(bytes.size(), 1718u);
    const std::vector<IcoImage> images = parseIco(bytes);
    ASSERT_EQ(images.size(), 2u);

    const int bits[] = {4, 8};
    const int directoryColors[] = {16, 0}; // 0 stands for 256 or more
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const IcoImage &img = images[static_cast<std::size_t>(i)];
        EXPECT_EQ(img.width, 16);
        EXPECT_EQ(img.height, 16);
        EXPECT_EQ(img.bits, bits[i]);
        EXPECT_EQ(img.directoryColors, directoryColors[i]);
        EXPECT_EQ(img.headerSize, 40u);
        EXPECT_EQ(img.headerHeight, 32) << "XOR bitmap and AND mask";
        EXPECT_EQ(img.compression, 0u);
        EXPECT_EQ(img.colors.size(), std::size_t{1} << bits[i]);

        // A round face: corners cut out by the mask, the middle solid.
        for (int corner : {0, 15, 15 * 16, 255})
            EXPECT_TRUE(img.transparent[static_cast<std::size_t>(corner)]) << corner;
        EXPECT_FALSE(img.transparent[8 * 16 + 8]);
        int masked = 0;
        for (std::size_t p = 0; p < 256; ++p) {
            if (!img.transparent[p])
                continue;
            ++masked;
            EXPECT_TRUE(sameRgb(img.colors[static_cast<std::size_t>(img.indices[p])], 0, 0, 0))
                << "masked pixel " << p << " must be black to leave the screen untouched";
        }
        EXPECT_GT(masked, 20);
        EXPECT_LT(masked, 80);

        // Light-blue face below the glasses, warm glasses across row 5.
        const gif::Rgb &cheek = img.colors[static_cast<std::size_t>(img.indices[9 * 16 + 5])];
        EXPECT_GT(cheek.b, 200);
        EXPECT_GT(cheek.b, cheek.r);
        const gif::Rgb &frame = img.colors[static_cast<std::size_t>(img.indices[4 * 16 + 8])];
        EXPECT_GT(frame.r, 200);
        EXPECT_LT(frame.b, 80);
    }
}

TEST(CommittedIcon, QtReadsBothImagesWithTheirMasks) {
    const Bytes bytes = readBytes(kAssets + "/zib.ico");
    const std::vector<IcoImage> ours = parseIco(bytes);
    ASSERT_EQ(ours.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QImage image = decodeWithQt(bytes, "ico", i);
        ASSERT_EQ(image.size(), QSize(16, 16));
        const IcoImage &img = ours[static_cast<std::size_t>(i)];
        for (int p = 0; p < 256; ++p) {
            const QRgb pixel = image.pixel(p % 16, p / 16);
            if (img.transparent[static_cast<std::size_t>(p)]) {
                EXPECT_EQ(qAlpha(pixel), 0) << p;
            } else {
                const gif::Rgb &c =
                    img.colors[static_cast<std::size_t>(img.indices[static_cast<std::size_t>(p)])];
                EXPECT_EQ(pixel, qRgb(c.r, c.g, c.b)) << p;
            }
        }
    }
}

// ---- the logo and the glyph strip ---------------------------------------------------------

struct PictureCase {
    const char *file;
    int width, height, tableSize, transparent;
};

std::ostream &operator<<(std::ostream &out, const PictureCase &c) {
    return out << c.file;
}

class CommittedPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CommittedPicture, HasItsSizeTableAndTransparentIndexAndOneStillFrame) {
    const PictureCase &c = GetParam();
    const Bytes bytes = readBytes(kAssets + "/" + c.file);
    const gif::Info info = gif::read(bytes);
    EXPECT_EQ(info.version, "89a");
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.colors.size(), static_cast<std::size_t>(c.tableSize));
    EXPECT_FALSE(info.looping);
    ASSERT_EQ(info.frames.size(), 1u);
    const gif::Frame &frame = info.frames[0];
    EXPECT_EQ(frame.transparent, c.transparent);
    EXPECT_EQ(frame.delay, 0);
    EXPECT_TRUE(frame.localColors.empty());
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    expectQtAgrees(bytes, info);
}

INSTANTIATE_TEST_SUITE_P(Assets, CommittedPicture,
                         ::testing::Values(PictureCase{"logo.gif", 18, 18, 16, 0},
                                           PictureCase{"glyphs.gif", 52, 14, 8, 2}));

TEST(CommittedLogo, IsARoundYellowFace) {
    const gif::Info info = gif::readFile(kAssets + "/logo.gif");
    const gif::Frame &f = info.frames.at(0);
    const std::pair<int, int> corners[] = {{0, 0}, {17, 0}, {0, 17}, {17, 17}};
    for (const auto &[x, y] : corners)
        EXPECT_EQ(f.at(x, y), 0) << x << "," << y;
    const gif::Rgb &forehead = info.colors.at(f.at(9, 3));
    const gif::Rgb &chin = info.colors.at(f.at(9, 15));
    for (const gif::Rgb &c : {forehead, chin}) {
        EXPECT_GT(c.r, 200);
        EXPECT_GT(c.g, 150);
        EXPECT_LT(c.b, 80);
    }
}

TEST(CommittedGlyphs, ThreeRaisedFacesWithClearGaps) {
    const gif::Info info = gif::readFile(kAssets + "/glyphs.gif");
    const gif::Frame &f = info.frames.at(0);
    ASSERT_EQ(f.width, 52);
    ASSERT_EQ(f.transparent, 2);
    auto rgb = [&](int x, int y) { return info.colors.at(f.at(x, y)); };

    for (int x = 0; x < 52; ++x) {
        const bool gap = x == 16 || x == 17 || x == 34 || x == 35;
        for (int y = 0; y < 14; ++y)
            ASSERT_EQ(f.at(x, y) == 2, gap) << x << "," << y;
    }

    for (int left : {0, 18, 36}) {
        SCOPED_TRACE(left);
        int face = 0;
        for (int y = 1; y < 12; ++y)
            for (int x = left + 1; x < left + 14; ++x)
                face += sameRgb(rgb(x, y), 214, 214, 206);
        EXPECT_GT(face, 60) << "light grey face";
        for (int i = 0; i < 14; ++i) {
            EXPECT_TRUE(sameRgb(rgb(left + i, 0), 255, 255, 255)) << "top edge " << i;
            EXPECT_TRUE(sameRgb(rgb(left + i + 1, 13), 64, 64, 64)) << "bottom edge " << i;
            EXPECT_TRUE(sameRgb(rgb(left + i + 1, 12), 128, 128, 128)) << "inner bottom " << i;
        }
        for (int y = 0; y < 13; ++y) {
            EXPECT_TRUE(sameRgb(rgb(left, y), 255, 255, 255)) << "left edge " << y;
            EXPECT_TRUE(sameRgb(rgb(left + 15, y + 1), 64, 64, 64)) << "right edge " << y;
        }
    }

    auto blackIn = [&](int left, int row) {
        int n = 0;
        for (int x = left; x < left + 16; ++x)
            n += sameRgb(rgb(x, row), 0, 0, 0);
        return n;
    };
    for (int y = 0; y < 14; ++y) {
        SCOPED_TRACE(y);
        if (y == 9 || y == 10)
            EXPECT_GE(blackIn(0, y), 5) << "minimise bar";
        else
            EXPECT_EQ(blackIn(0, y), 0);
        EXPECT_EQ(blackIn(18, y), 0) << "maximise is greyed, not black";
    }
    int white = 0, grey = 0;
    for (int y = 2; y < 12; ++y)
        for (int x = 20; x < 31; ++x) {
            white += sameRgb(rgb(x, y), 255, 255, 255);
            grey += sameRgb(rgb(x, y), 128, 128, 128);
        }
    EXPECT_GT(white, 10) << "embossed highlight";
    EXPECT_GT(grey, 10) << "greyed outline";

    // The close X: its two strokes cross in the middle and reach all four corners of the glyph.
    const std::pair<int, int> strokes[] = {{40, 3}, {47, 3}, {43, 6}, {44, 6}, {40, 9}, {47, 9}};
    for (const auto &[x, y] : strokes)
        EXPECT_TRUE(sameRgb(rgb(x, y), 0, 0, 0)) << x << "," << y;
    EXPECT_FALSE(sameRgb(rgb(43, 3), 0, 0, 0));
}

// ---- the resources that the program links ------------------------------------------------

TEST(AssetResources, AliasesHoldTheCommittedBytes) {
    ensureApplication();
    std::vector<std::pair<QString, std::string>> expected = {
        {":/icon", "zib.ico"}, {":/logo", "logo.gif"}, {":/glyphs", "glyphs.gif"}};
    const QStringList palette = QDir(QString::fromStdString(kAssets + "/palette"))
                                    .entryList({"[0-9][0-9].gif"}, QDir::Files);
    for (const QString &name : palette)
        expected.emplace_back(":/palette/" + name.left(2), "palette/" + name.toStdString());

    for (const auto &[alias, file] : expected) {
        QFile resource(alias);
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << alias.toStdString();
        const QByteArray data = resource.readAll();
        const Bytes disk = readBytes(kAssets + "/" + file);
        EXPECT_EQ(Bytes(data.begin(), data.end()), disk) << alias.toStdString();
    }
}

// ---- the generator -------------------------------------------------------------------------

enum class Pattern {
    Stripes,
    Noise,
    NoiseThenStripes, // fills the code table, then needs fresh long strings
};

gen::Picture randomPicture(int width, int height, int tableSize, int frames, unsigned seed,
                           Pattern pattern) {
    std::mt19937 rng(seed);
    gen::Picture p;
    p.width = width;
    p.height = height;
    for (int i = 0; i < tableSize; ++i)
        p.colors.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                            static_cast<std::uint8_t>(i * 37)});
    for (int k = 0; k < frames; ++k) {
        gen::Picture::Frame frame;
        frame.delay = 10 * k;
        for (int i = 0; i < width * height; ++i) {
            const bool noise = pattern == Pattern::Noise ||
                               (pattern == Pattern::NoiseThenStripes && i < width * height / 2);
            const int value = noise ? static_cast<int>(rng() % static_cast<unsigned>(tableSize))
                                    : (i / 7 + k) % tableSize;
            frame.indices.push_back(static_cast<std::uint8_t>(value));
        }
        p.frames.push_back(frame);
    }
    return p;
}

struct LzwCase {
    int width, height, tableSize;
    Pattern pattern;
};

std::ostream &operator<<(std::ostream &out, const LzwCase &c) {
    return out << c.width << "x" << c.height << " " << c.tableSize << " colours, pattern "
               << static_cast<int>(c.pattern);
}

class GifRoundTrip : public ::testing::TestWithParam<LzwCase> {};

// Noise at 256 colours fills the 4096-entry code table several times over, so
// the clear-and-restart path is exercised; tiny images end just as the code
// size grows.
TEST_P(GifRoundTrip, ThroughOurDecoderAndQts) {
    const LzwCase &c = GetParam();
    const gen::Picture picture = randomPicture(c.width, c.height, c.tableSize, 2, 1234, c.pattern);
    const Bytes bytes = gen::encodeGif(picture);
    const gif::Info info = gif::read(bytes);
    ASSERT_EQ(info.frames.size(), 2u);
    EXPECT_EQ(info.colors.size(), static_cast<std::size_t>(c.tableSize));
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(info.frames[k].indices, picture.frames[k].indices) << "frame " << k;
    expectQtAgrees(bytes, info);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GifRoundTrip,
    ::testing::Values(LzwCase{1, 1, 2, Pattern::Noise}, LzwCase{3, 1, 2, Pattern::Stripes},
                      LzwCase{5, 3, 4, Pattern::Noise}, LzwCase{16, 16, 16, Pattern::Stripes},
                      LzwCase{61, 17, 8, Pattern::Noise}, LzwCase{97, 89, 32, Pattern::Stripes},
                      LzwCase{200, 120, 256, Pattern::Noise}, LzwCase{300, 200, 2, Pattern::Noise},
                      LzwCase{160, 100, 256, Pattern::NoiseThenStripes}));

TEST(GifEncoder, RandomSizesRoundTrip) {
    std::mt19937 rng(99);
    for (int i = 0; i < 300; ++i) {
        const int tableSize = 2 << (rng() % 8);
        const int width = 1 + static_cast<int>(rng() % 90);
        const int height = 1 + static_cast<int>(rng() % 40);
        const unsigned seed = static_cast<unsigned>(rng());
        const Pattern pattern = rng() % 2 == 0 ? Pattern::Noise : Pattern::Stripes;
        const gen::Picture picture = randomPicture(width, height, tableSize, 1, seed, pattern);
        const gif::Info info = gif::read(gen::encodeGif(picture));
        ASSERT_EQ(info.frames.at(0).indices, picture.frames[0].indices)
            << width << "x" << height << ", " << tableSize << " colours";
    }
}

TEST(GifEncoder, WritesControlBlocksAndLoopingAsTheSourceAsks) {
    struct Case {
        int transparent, frames, delay;
        bool loop, control;
    };
    const Case cases[] = {
        {-1, 1, 0, false, false}, // a plain still picture has no control block
        {3, 1, 0, false, true},   // transparency needs one
        {-1, 1, 25, false, true}, // so does a delay
        {-1, 2, 0, true, true},   // and every frame of an animation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.transparent << "/" << c.frames << "/" << c.delay);
        gen::Picture picture = randomPicture(4, 3, 4, c.frames, 5, Pattern::Noise);
        picture.transparent = c.transparent;
        picture.loop = c.loop;
        for (gen::Picture::Frame &f : picture.frames)
            f.delay = c.delay;
        const gif::Info info = gif::read(gen::encodeGif(picture));
        EXPECT_EQ(info.looping, c.loop);
        EXPECT_EQ(info.loopCount, 0);
        ASSERT_EQ(info.frames.size(), static_cast<std::size_t>(c.frames));
        for (const gif::Frame &f : info.frames) {
            EXPECT_EQ(f.hasControl, c.control);
            if (!c.control)
                continue;
            EXPECT_EQ(f.disposal, 1);
            EXPECT_EQ(f.delay, c.delay);
            EXPECT_EQ(f.transparent, c.transparent);
        }
    }
}

TEST(GifEncoder, IsDeterministic) {
    const gen::Picture picture = randomPicture(40, 30, 16, 3, 77, Pattern::Noise);
    EXPECT_EQ(gen::encodeGif(picture), gen::encodeGif(picture));
}

TEST(IconEncoder, OddWidthsAtEveryDepthDecodeInQt) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        gen::Icon icon;
        gen::Icon::Image img;
        img.width = 5; // rows need padding at every depth, the mask too
        img.height = 3;
        img.bitsPerPixel = bits;
        img.colors = {{0, 0, 0}, {255, 0, 0}};
        if (bits > 1)
            img.colors.push_back({0, 0, 255});
        img.colors.resize(std::size_t{1} << bits);
        img.transparent = 0;
        const int top = bits > 1 ? 2 : 1;
        img.indices = {0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, static_cast<std::uint8_t>(top)};
        icon.images.push_back(img);

        const QImage image = decodeWithQt(gen::encodeIco(icon), "ico");
        ASSERT_EQ(image.size(), QSize(5, 3));
        for (int p = 0; p < 15; ++p) {
            const int index = img.indices[static_cast<std::size_t>(p)];
            const QRgb pixel = image.pixel(p % 5, p / 5);
            if (index == 0)
                EXPECT_EQ(qAlpha(pixel), 0) << p;
            else
                EXPECT_EQ(pixel, index == 1 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << p;
        }
    }
}

// ---- the source formats ------------------------------------------------------------------

const char kGoodPicture[] = "# a comment\n"
                            "size 3 2   # width height\n"
                            "colors 4\n"
                            "color # FF0000\n"
                            "color . 00FF00 # green\n"
                            "transparent #\n"
                            "loop\n"
                            "\n"
                            "frame 7\n"
                            "#.#\n"
                            "..#   # trailing comment\n"
                            "frame\n"
                            "...\n"
                            "###\n";

TEST(PictureSource, ReadsDirectivesCommentsAndHashAsAColour) {
    const gen::Picture p = gen::parsePicture(kGoodPicture, "ok.txt");
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    ASSERT_EQ(p.colors.size(), 4u);
    EXPECT_EQ(p.colors[0].r, 255);
    EXPECT_EQ(p.colors[1].g, 255);
    EXPECT_EQ(p.colors[3].r + p.colors[3].g + p.colors[3].b, 0) << "unlisted entries are black";
    EXPECT_EQ(p.transparent, 0);
    EXPECT_TRUE(p.loop);
    ASSERT_EQ(p.frames.size(), 2u);
    EXPECT_EQ(p.frames[0].delay, 7);
    EXPECT_EQ(p.frames[1].delay, 0);
    EXPECT_EQ(p.frames[0].indices, (std::vector<std::uint8_t>{0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(p.frames[1].indices, (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0}));
}

struct BadSource {
    const char *text;
    const char *where; // "file:line:" the message must start with
    const char *says;
};

std::ostream &operator<<(std::ostream &out, const BadSource &c) {
    return out << c.says;
}

class PictureSourceError : public ::testing::TestWithParam<BadSource> {};

TEST_P(PictureSourceError, NamesFileAndLine) {
    const BadSource &c = GetParam();
    try {
        gen::parsePicture(c.text, "bad.gif.txt");
        FAIL() << "accepted:\n" << c.text;
    } catch (const gen::SourceError &e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PictureSourceError,
    ::testing::Values(
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n...\n....\n",
                  "bad.gif.txt:6:", "row has 4 pixels, expected 3"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n...\n..\n",
                  "bad.gif.txt:6:", "row has 2 pixels, expected 3"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n.x.\n...\n",
                  "bad.gif.txt:5:", "unknown character 'x' in column 2"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n...\n\n",
                  "bad.gif.txt:6:", "row has 0 pixels"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n...\n",
                  "bad.gif.txt:4:", "grid ends after 1 rows, expected 2"},
        BadSource{"size 3 2\ncolors 12\n", "bad.gif.txt:2:", "not a power of two"},
        BadSource{"size 3 2\ncolors 512\n", "bad.gif.txt:2:", "from 2 to 256"},
        BadSource{"size 3 2\ncolors 1\n", "bad.gif.txt:2:", "from 2 to 256"},
        BadSource{"size 3 2\ncolors 2\ncolor a 000000\ncolor b 000000\ncolor c 000000\n",
                  "bad.gif.txt:5:", "more colours than the 2-entry table holds"},
        BadSource{"size 3 2\ncolors 2\ncolor a 00000G\n", "bad.gif.txt:3:", "not RRGGBB"},
        BadSource{"size 3 2\ncolors 2\ncolor a 000000\ncolor a FFFFFF\n",
                  "bad.gif.txt:4:", "already has a colour"},
        BadSource{"size 3 2\ncolors 2\ncolor ab 000000\n", "bad.gif.txt:3:", "one printable"},
        BadSource{"size 3 2\ncolor a 000000\n", "bad.gif.txt:2:", "'color' before 'colors'"},
        BadSource{"size 3 2\ncolors 2\ntransparent z\ncolor . FFFFFF\nframe\n...\n...\n",
                  "bad.gif.txt:3:", "transparent character 'z' has no colour"},
        BadSource{"size 3\n", "bad.gif.txt:1:", "expected 'size WIDTH HEIGHT'"},
        BadSource{"size 0 2\n", "bad.gif.txt:1:", "width '0'"},
        BadSource{"colors 2\ncolor . FFFFFF\nframe\n", "bad.gif.txt:3:", "frame before 'size'"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe -5\n", "bad.gif.txt:4:", "delay '-5'"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n...\n...\ncolor K 000000\n",
                  "bad.gif.txt:7:", "after the first frame"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n...\n...\n...\n",
                  "bad.gif.txt:7:", "unknown directive '...'"},
        BadSource{"size 3 2\ncolors 2\ncolor . FFFFFF\nframe\n... x\n...\n",
                  "bad.gif.txt:5:", "not a '#' comment"},
        BadSource{"size 3 2\ncolors 2\n", "bad.gif.txt:2:", "no frame"}));

class IconSourceError : public ::testing::TestWithParam<BadSource> {};

TEST_P(IconSourceError, NamesFileAndLine) {
    const BadSource &c = GetParam();
    try {
        gen::parseIcon(c.text, "bad.ico.txt");
        FAIL() << "accepted:\n" << c.text;
    } catch (const gen::SourceError &e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IconSourceError,
    ::testing::Values(BadSource{"image 2 1 4\ncolor . 000001\ntransparent .\npixels\n..\n",
                                "bad.ico.txt:3:", "transparent colour must be 000000"},
                      BadSource{"image 2 1 3\n", "bad.ico.txt:1:", "must be 1, 4 or 8"},
                      BadSource{"image 2 1 1\ncolor a 000000\ncolor b 000000\ncolor c 000000\n",
                                "bad.ico.txt:4:", "more colours than the 2-entry table holds"},
                      BadSource{"color a 000000\n", "bad.ico.txt:1:", "outside an image"},
                      BadSource{"image 2 1 4\ncolor a 000000\npixels\naaa\n",
                                "bad.ico.txt:4:", "row has 3 pixels, expected 2"},
                      BadSource{"image 2 1 4\ncolor a 000000\n",
                                "bad.ico.txt:2:", "image without 'pixels'"},
                      BadSource{"# nothing\n", "bad.ico.txt:1:", "no image"}));

TEST(IconSource, ReadsImagesInOrder) {
    const gen::Icon icon =
        gen::parseIcon("image 2 1 4\ncolor . 000000\ncolor R FF0000\ntransparent .\n"
                       "pixels\n.R\n\nimage 1 2 8\ncolor G 00FF00\npixels\nG\nG\n",
                       "ok.ico.txt");
    ASSERT_EQ(icon.images.size(), 2u);
    EXPECT_EQ(icon.images[0].bitsPerPixel, 4);
    EXPECT_EQ(icon.images[0].colors.size(), 16u);
    EXPECT_EQ(icon.images[0].transparent, 0);
    EXPECT_EQ(icon.images[0].indices, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(icon.images[1].bitsPerPixel, 8);
    EXPECT_EQ(icon.images[1].colors.size(), 256u);
    EXPECT_EQ(icon.images[1].transparent, -1);
    EXPECT_EQ(icon.images[1].height, 2);
}

} // namespace
