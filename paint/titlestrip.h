#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>

#include <vector>

class QImage;

namespace zib::paint {

// The strip is drawn in a user scale 100 wide and 256 high, whatever the surface's pixels.
inline constexpr float kStripScaleWidth = 100;
inline constexpr float kStripScaleHeight = 256;

// A line from (x1, y1) to (x2, y2) in the strip's scale, in one colour.
struct StripLine {
    float x1, y1, x2, y2;
    QRgb color;
};

// The lines that fill `percent` of the strip's width (above 100 counts as 100; 0 or less
// gives none): 256 of them, from pink-red at the top to deep purple at the bottom.
std::vector<StripLine> stripLines(int percent);

// A point of a user scale of scaleWidth x scaleHeight over `pixels`, to the nearest pixel,
// ties to even.
QPoint toPixels(float x, float y, float scaleWidth, float scaleHeight, QSize pixels);

// A one-pixel line from `from` up to, not including, `to`: lines drawn end to end meet
// without overlapping.
void drawLine(QImage &image, QPoint from, QPoint to, QRgb color);

// Clears the image to the background and draws the strip's lines over `percent` of it.
void paintTitleStrip(QImage &image, int percent, const QColor &background);

} // namespace zib::paint
