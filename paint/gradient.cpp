#include "paint/gradient.h"

#include "paint/rounding.h"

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

std::vector<QRgb> gradientRows(int width, int height, const QColor &top, const QColor &bottom) {
    const auto bands = gradientBands(float(width), float(height), top, bottom);
    std::vector<QRgb> rows(size_t(std::max(height, 0)), top.rgb());
    for (const GradientBand &band : bands)
        for (qint32 y = std::max(band.top, 0); y < std::min(band.bottom, height); ++y)
            rows[size_t(y)] = band.color;
    return rows;
}

} // namespace zib::paint
