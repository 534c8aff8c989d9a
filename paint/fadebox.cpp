#include "paint/fadebox.h"

#include "paint/rounding.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace zib::paint {

namespace {

struct Channels {
    qint32 red, green, blue;
};

// Integer division truncates toward zero before the low byte is kept, so a negative value
// gives other channels than a shift would.
Channels channelsOf(qint32 color) {
    return {color & 255, (color / 256) & 255, (color / 65536) & 255};
}

quint32 rgb(qint32 red, qint32 green, qint32 blue) {
    return quint32(red) + 256u * quint32(green) + 65536u * quint32(blue);
}

} // namespace

std::array<FadeBand, kFadeBands> fadeBands(float width, float height, const qint32 &colStart,
                                           const qint32 &colEnd) {
    // Single precision throughout, as the band boundaries and the ties in the colours
    // depend on it.
    const float h = height / float(kFadeBands);
    const Channels start = channelsOf(colStart), end = channelsOf(colEnd);
    float r = float(start.red), g = float(start.green), b = float(start.blue);
    const float dr = float(start.red - end.red) / float(kFadeBands);
    const float dg = float(start.green - end.green) / float(kFadeBands);
    const float db = float(start.blue - end.blue) / float(kFadeBands);

    std::array<FadeBand, kFadeBands> bands;
    FadeBand band;
    band.right = roundToEven<qint32>(width);
    band.bottom = roundToEven<qint32>(h);
    float s = 0;
    for (FadeBand &out : bands) {
        band.color = rgb(roundToEven<qint32>(r), roundToEven<qint32>(g), roundToEven<qint32>(b));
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

void FadeBox(QImage &image, const qint32 &colStart, const qint32 &colEnd) {
    const auto bands = fadeBands(float(image.width()), float(image.height()), colStart, colEnd);
    if (image.isNull())
        return;
    QPainter painter(&image);
    for (const FadeBand &band : bands) {
        const qint32 top = std::max(band.top, 0), bottom = std::min(band.bottom, image.height());
        const qint32 right = std::min(band.right, image.width());
        if (top < bottom && right > 0)
            painter.fillRect(QRect(0, top, right, bottom - top),
                             QColor(int(band.color & 0xFF), int((band.color >> 8) & 0xFF),
                                    int((band.color >> 16) & 0xFF)));
    }
}

} // namespace zib::paint
