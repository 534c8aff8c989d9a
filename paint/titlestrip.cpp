#include "paint/titlestrip.h"

#include "paint/rounding.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zib::paint {

namespace {

// Red of line i: 255 - 0.7 i in double precision, to the nearest 16-bit integer, ties to
// even (which every i ending in 5 meets).
qint16 lineRed(int i) {
    return roundToEven<qint16>(255 - 0.7 * i);
}

constexpr int kLineBlue = 110;

// Nearest pixel, ties to even, kept within a 16-bit range so a wild point cannot make a
// line walk for ever.
int toPixel(double v) {
    if (std::isnan(v))
        return 0;
    return int(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
}

} // namespace

std::vector<StripLine> stripLines(int percent) {
    percent = std::min(percent, 100);
    std::vector<StripLine> lines;
    if (percent > 0) {
        for (int i = 0; i <= 255; ++i)
            lines.push_back(
                {0.0f, float(i), float(percent), float(i), qRgb(lineRed(i), 0, kLineBlue)});
    }
    return lines;
}

QPoint toPixels(float x, float y, float scaleWidth, float scaleHeight, QSize pixels) {
    const double fx = scaleWidth != 0 ? pixels.width() / double(scaleWidth) : 0;
    const double fy = scaleHeight != 0 ? pixels.height() / double(scaleHeight) : 0;
    return QPoint(toPixel(x * fx), toPixel(y * fy));
}

void drawLine(QImage &image, QPoint from, QPoint to, QRgb color) {
    const QRgb rgb = qRgb(qRed(color), qGreen(color), qBlue(color));
    // Bresenham's walk, the end point left out.
    const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
    int err = dx + dy, x = from.x(), y = from.y();
    // Straight into the pixels where the format allows: setPixel checks and detaches each time.
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    uchar *const bits = direct ? image.bits() : nullptr;
    const qsizetype stride = image.bytesPerLine();
    while (x != to.x() || y != to.y()) {
        if (image.valid(x, y)) {
            if (bits)
                reinterpret_cast<QRgb *>(bits + y * stride)[x] = rgb;
            else
                image.setPixel(x, y, rgb);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void paintTitleStrip(QImage &image, int percent, const QColor &background) {
    const std::vector<StripLine> lines = stripLines(percent);
    image.fill(background);
    for (const StripLine &line : lines)
        drawLine(image,
                 toPixels(line.x1, line.y1, kStripScaleWidth, kStripScaleHeight, image.size()),
                 toPixels(line.x2, line.y2, kStripScaleWidth, kStripScaleHeight, image.size()),
                 line.color);
}

} // namespace zib::paint
