#pragma once

#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <vector>

class QColor;
class QImage;

namespace zib::paint {

// The strip is drawn in a user scale 100 wide and 256 high, whatever the box's pixels.
inline constexpr float kStripScaleWidth = 100;
inline constexpr float kStripScaleHeight = 256;

// A line from (x1, y1) to (x2, y2) in the strip's scale, in one colour 0x00BBGGRR.
struct StripLine {
    float x1, y1, x2, y2;
    quint32 color;
};

// The lines that fill val per cent of the strip: 256 of them, from pink-red at the top to
// deep purple at the bottom. A val above 100 is set to 100 in the caller's variable; 0 or
// less gives none.
std::vector<StripLine> stripLines(qint16 &val);

// A point of a user scale of scaleWidth x scaleHeight over `pixels`, to the nearest pixel,
// ties to even.
QPoint toPixels(float x, float y, float scaleWidth, float scaleHeight, QSize pixels);

// A one-pixel line from `from` up to, not including, `to`: lines drawn end to end meet
// without overlapping.
void drawLine(QImage &image, QPoint from, QPoint to, quint32 color);

// Clears the image to the background and draws the strip's lines over it.
void spProg(qint16 &val, QImage &image, const QColor &background);

} // namespace zib::paint
