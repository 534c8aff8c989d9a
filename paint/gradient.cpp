#include "paint/gradient.h"

#include "paint/rounding.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace zib::paint {

std::array<GradientBand, kGradientBands> gradientBands(float width, float height, const QColor &top,
                                                       const QColor &bottom) {
    // Single precision throughout, as the band boundaries and the ties in the colours
    // depend on it.
    const float h = height / float(kGradientBands);
    float r = float(top.red()), g = float(top.green()), b = float(top.blue());
    const float dr = float(top.red() - bottom.red()) / float(kGradientBands);
    const float dg = float(top.green() - bottom.green()) / float(kGradientBands);
    const float db = float(top.blue() - bottom.blue()) / float(kGradientBands);

    std::array<GradientBand, kGradientBands> bands;
    GradientBand band;
    band.right = roundToEven<qint32>(width);
    band.bottom = roundToEven<qint32>(h);
    float s = 0;
    for (GradientBand &out : bands) {
        band.color = qRgb(roundToEven<qint32>(r), roundToEven<qint32>(g), roundToEven<qint32>(b));
        out = band;
        r -= dr;
        g -= dg;
        b -= db;
        s += h;
        band.top = roundToEven<qint32>(s);
        band.bottom = roundToEven<qint32>(s + h);
    }
    return bands;
}

void paintGradient(QImage &image, const QColor &top, const QColor &bottom) {
    const auto bands = gradientBands(float(image.width()), float(image.height()), top, bottom);
    if (image.isNull())
        return;
    QPainter painter(&image);
    for (const GradientBand &band : bands) {
        const qint32 from = std::max(band.top, 0), to = std::min(band.bottom, image.height());
        const qint32 right = std::min(band.right, image.width());
        if (from < to && right > 0)
            painter.fillRect(QRect(0, from, right, to - from), QColor(band.color));
    }
}

} // namespace zib::paint
