// The painters' arithmetic: the bands of the gradient, in colour and rows, the rows of the
// title strip, against the strip drawn line by line as it used to be, and pictures enlarged
// by whole pixels.

#include "paint/gradient.h"
#include "paint/titlestrip.h"
#include "paint/wholepixels.h"

#include <QImage>

#include <cmath>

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

TEST_F(Fade, EachRowTakesTheColourOfTheBandThatCoversIt) {
    const std::vector<QRgb> rows = paint::gradientRows(353, 239, kSky, kNavy);
    ASSERT_EQ(rows.size(), 239u);
    for (const auto &band : paint())
        for (int y = band.top; y < band.bottom; ++y)
            ASSERT_EQ(rows[size_t(y)], band.color) << "row " << y;
    EXPECT_TRUE(paint::gradientRows(353, 0, kSky, kNavy).empty());
    EXPECT_TRUE(paint::gradientRows(353, -3, kSky, kNavy).empty());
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

// The strip as it was drawn before its rows were worked out directly: 256 lines, each across
// the whole width, in a scale 100 wide and 256 high, each point to the nearest pixel (ties to
// even), each line walked pixel by pixel up to, not including, its end.
QImage stripByLines(QSize pixels, QRgb background) {
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(background);
    const double fx = pixels.width() / 100.0, fy = pixels.height() / 256.0;
    for (int i = 0; i <= 255; ++i) {
        const QRgb colour = qRgb(int(std::nearbyint(255 - 0.7 * i)), 0, 110);
        const int y = int(std::nearbyint(double(float(i)) * fy));
        const int right = int(std::nearbyint(double(100.0f) * fx));
        for (int x = 0; x != right; ++x)
            if (image.valid(x, y))
                image.setPixel(x, y, colour);
    }
    return image;
}

TEST(TitleStrip, RowsMatchTheLinesDrawnAcrossTheScaleAtEveryHeight) {
    const QRgb green = qRgb(0, 255, 0);
    for (const int width : {1, 100, 359}) {
        for (int height = 0; height <= 600; ++height) {
            const QImage lines = stripByLines(QSize(width, height), green);
            const std::vector<QRgb> rows = paint::stripRows(height, QColor(green));
            ASSERT_EQ(rows.size(), size_t(height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(lines.pixel(x, y), rows[size_t(y)])
                        << width << "x" << height << " at (" << x << ", " << y << ")";
        }
    }
    EXPECT_TRUE(paint::stripRows(-1, QColor(green)).empty());
}

TEST(TitleStrip, RedFallsFrom255To76WithTiesToEven) {
    const struct {
        int i, red;
    } table[] = {{0, 255}, {1, 254}, {5, 252}, {15, 244}, {25, 238}, {128, 165}, {255, 76}};
    for (const auto &row : table)
        EXPECT_EQ(paint::stripLineColour(row.i), rgb(row.red, 0, 110)) << "line " << row.i;
    // The window's strip, 24 rows: each shows the last line that lands on it.
    const std::vector<QRgb> rows = paint::stripRows(24, Qt::red);
    EXPECT_EQ(rows.front(), paint::stripLineColour(5));
    EXPECT_EQ(rows.back(), paint::stripLineColour(250));
}

TEST(WholePixels, TheLargestFactorThatKeepsBothSidesWithinTheLongest) {
    const struct {
        QSize size;
        int factor;
    } cases[] = {
        {{19, 19}, 6}, // 114 pixels
        {{17, 19}, 6}, // the taller side counts
        {{19, 17}, 6}, {{64, 64}, 2}, {{65, 1}, 1}, {{128, 128}, 1}, {{300, 20}, 1}, // never shrunk
        {{1, 1}, 128}, {{0, 0}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paint::wholeFactor(c.size, 128), c.factor)
            << c.size.width() << "x" << c.size.height();
}

TEST(WholePixels, EachPixelBecomesASquareBlockOfItsOwnColourTransparencyKept) {
    QImage picture(3, 2, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgba(0, 0, 0, 0)});
    const int indices[2][3] = {{0, 1, 2}, {2, 0, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, uint(indices[y][x]));
    const QImage big = paint::enlargedByWholePixels(picture, 10); // factor 3
    ASSERT_EQ(big.size(), QSize(9, 6));
    EXPECT_EQ(big.format(), QImage::Format_ARGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            ASSERT_EQ(big.pixel(x, y), picture.pixel(x / 3, y / 3)) << x << "," << y;
    EXPECT_EQ(qAlpha(big.pixel(8, 0)), 0);
}

} // namespace
