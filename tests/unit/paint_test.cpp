// The painters' arithmetic: the bands of the gradient, in colour and rows, and the lines of
// the title strip; then both painting into images.

#include "paint/gradient.h"
#include "paint/titlestrip.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

using namespace zib;

namespace {

const QColor kSky(121, 188, 255);
const QColor kNavy(0, 70, 140);

constexpr QRgb rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

struct Fade : ::testing::Test {
    float width = 353;
    float height = 239;

    std::array<paint::GradientBand, paint::kGradientBands> bands;
    const std::array<paint::GradientBand, paint::kGradientBands> &paint(const QColor &start = kSky,
                                                                        const QColor &end = kNavy) {
        bands = paint::gradientBands(width, height, start, end);
        return bands;
    }
};

TEST_F(Fade, StartupColoursGiveEachBandItsRoundedColour) {
    const auto &fills = paint();
    ASSERT_EQ(fills.size(), 64u);
    const struct {
        int band;
        QRgb color;
    } table[] = {
        {1, rgb(121, 188, 255)}, {2, rgb(119, 186, 253)}, {3, rgb(117, 184, 251)},
        {4, rgb(115, 182, 250)}, {17, rgb(91, 158, 226)}, // green from 158.5
        {32, rgb(62, 131, 199)}, {33, rgb(60, 129, 198)}, // red from 60.5, blue from 197.5
        {49, rgb(30, 100, 169)},                          // green from 99.5
        {64, rgb(2, 72, 142)},                            // one step short of the end colour
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.band);
        EXPECT_EQ(fills[row.band - 1].color, row.color);
    }
}

TEST_F(Fade, EachBandIsPaintedInItsOwnColourOverItsOwnRows) {
    QImage image(353, 239, QImage::Format_RGB32);
    image.fill(Qt::black);
    const uchar *data = image.constBits();
    paint::paintGradient(image, kSky, kNavy);
    EXPECT_EQ(image.constBits(), data) << "painted in place";
    EXPECT_EQ(image.size(), QSize(353, 239));
    for (const auto &band : paint())
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = 0; x < 353; x += 44)
                ASSERT_EQ(image.pixel(x, y), band.color) << "(" << x << ", " << y << ")";
}

TEST_F(Fade, AnEmptyImagePaintsNothingAndRaisesNothing) {
    QImage none;
    EXPECT_NO_THROW(paint::paintGradient(none, kSky, kNavy));
    EXPECT_TRUE(none.isNull());
}

// The bands from the running offset: rows round((k-1) h) up to round(k h), h = height / 64.
struct BandRows {
    int height;
    std::vector<std::array<int, 3>> rows; // band, top, bottom
    friend void PrintTo(const BandRows &b, std::ostream *os) { *os << "height " << b.height; }
};

class FadeRows : public Fade, public ::testing::WithParamInterface<BandRows> {};

TEST_P(FadeRows, BandsMeetAndPaintEveryRowOnceAcrossTheWidth) {
    height = float(GetParam().height);
    const auto &fills = paint();
    ASSERT_EQ(fills.size(), 64u);
    for (const auto &[band, top, bottom] : GetParam().rows) {
        SCOPED_TRACE(band);
        EXPECT_EQ(fills[band - 1].top, top);
        EXPECT_EQ(fills[band - 1].bottom, bottom);
    }
    int expectedTop = 0;
    for (const auto &fill : fills) {
        EXPECT_EQ(fill.right, 353);
        EXPECT_EQ(fill.top, expectedTop) << "a gap or an overlap";
        EXPECT_GE(fill.bottom, fill.top);
        expectedTop = fill.bottom;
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

TEST_F(Fade, EqualColoursFillFlat) {
    const QColor flat(0x99, 0x66, 0x33);
    for (const auto &fill : paint(flat, flat))
        EXPECT_EQ(fill.color, flat.rgb());
}

TEST_F(Fade, AStartDarkerThanTheEndRisesWithNegativeSteps) {
    const auto &fills = paint(kNavy, kSky);
    EXPECT_EQ(fills[0].color, rgb(0, 70, 140));
    EXPECT_EQ(fills[32].color, rgb(60, 129, 198)); // ties from below go to even as well
    EXPECT_EQ(fills[63].color, rgb(119, 186, 253));
}

TEST_F(Fade, AWidthBeyondTheIntegerRangeStopsWithOverflow) {
    width = 3e9f;
    EXPECT_THROW(paint(), std::overflow_error);
    width = 353;
    height = 3e11f;
    EXPECT_THROW(paint(), std::overflow_error) << "a band edge beyond the range";
}

// ---- The title strip

TEST(TitleStrip, ClampsAbove100AndDrawsNothingForZeroOrLess) {
    const struct {
        int percent, after;
        bool lines;
    } table[] = {
        {150, 100, true}, {100, 100, true}, {50, 50, true}, {0, 0, false}, {-5, -5, false}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.percent);
        const std::vector<paint::StripLine> lines = paint::stripLines(row.percent);
        ASSERT_EQ(lines.size(), row.lines ? 256u : 0u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto &line = lines[i];
            EXPECT_EQ(line.x1, 0.0f);
            EXPECT_EQ(line.x2, float(row.after));
            EXPECT_EQ(line.y1, float(i));
            EXPECT_EQ(line.y2, float(i));
        }
    }
}

TEST(TitleStrip, RedFallsFrom255To76WithTiesToEven) {
    const std::vector<paint::StripLine> lines = paint::stripLines(100);
    ASSERT_EQ(lines.size(), 256u);
    const struct {
        int i, red;
    } table[] = {{0, 255}, {1, 254}, {5, 252}, {15, 244}, {25, 238}, {128, 165}, {255, 76}};
    for (const auto &row : table)
        EXPECT_EQ(lines[row.i].color, rgb(row.red, 0, 110)) << "line " << row.i;
    for (const auto &line : lines)
        EXPECT_EQ(line.color & 0xFFFFu, rgb(0, 0, 110) & 0xFFFFu) << "green 0 and blue 110";
}

// ---- Lines in a scale

TEST(StripScale, UserUnitsBecomeTheNearestPixelTiesToEven) {
    const struct {
        float x, y, scaleWidth, scaleHeight;
        QPoint pixel;
    } table[] = {
        {1, 1, 10, 5, {10, 10}},       // 10 x 5 over 100 x 50
        {150, 75, 1500, 750, {10, 5}}, // a scale 15 times finer over the same pixels
        {0.25f, 0, 50, 25, {0, 0}},    // 0.5 pixel: to the even 0
        {0.75f, 0, 50, 25, {2, 0}},    // 1.5 pixels: to the even 2
        {1, 1, 0, 0, {0, 0}},          // an empty scale maps everything to the origin
    };
    for (const auto &row : table)
        EXPECT_EQ(paint::toPixels(row.x, row.y, row.scaleWidth, row.scaleHeight, QSize(100, 50)),
                  row.pixel)
            << row.x << "," << row.y;
}

TEST(StripScale, ALineIsDrawnUpToButNotIncludingItsEnd) {
    const struct {
        const char *name;
        QPoint from, to;
        std::vector<QPoint> painted;
        QPoint notPainted;
    } table[] = {
        {"rightwards", {10, 5}, {13, 5}, {{10, 5}, {11, 5}, {12, 5}}, {13, 5}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}, {3, 3}},
        {"leftwards", {5, 0}, {2, 0}, {{5, 0}, {4, 0}, {3, 0}}, {2, 0}},
        {"off the image", {98, 49}, {103, 49}, {{98, 49}, {99, 49}}, {97, 49}},
    };
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(white);
        paint::drawLine(image, row.from, row.to, blue);
        int blues = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                blues += image.pixel(x, y) == blue;
        EXPECT_EQ(blues, int(row.painted.size()));
        for (QPoint p : row.painted)
            EXPECT_EQ(image.pixel(p), blue) << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(row.notPainted), white);
    }
}

} // namespace
