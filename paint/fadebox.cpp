#include "paint/fadebox.h"

#include "paint/rounding.h"
#include "platform/win32.h"

namespace paint {

namespace {

constexpr qint32 kPixels = 3;
constexpr int kBands = 64;

struct Channels {
    qint32 red, green, blue;
};

// Integer division truncates toward zero before the low byte is kept, so a negative value
// gives other channels than a shift would.
Channels channelsOf(qint32 color) {
    return {color & 255, (color / 256) & 255, (color / 65536) & 255};
}

platform::ColorRef rgb(qint32 red, qint32 green, qint32 blue) {
    return platform::ColorRef(red) + 256u * platform::ColorRef(green) +
           65536u * platform::ColorRef(blue);
}

} // namespace

void FadeBox(FadeSurface &frm, const qint32 &colStart, const qint32 &colEnd) {
    const qint32 savedMode = frm.ScaleMode();
    frm.setScaleMode(kPixels);

    // Single precision throughout, as the band boundaries and the ties in the colours
    // depend on it.
    const float h = frm.ScaleHeight() / float(kBands);
    const Channels start = channelsOf(colStart), end = channelsOf(colEnd);
    float r = float(start.red), g = float(start.green), b = float(start.blue);
    const float dr = float(start.red - end.red) / float(kBands);
    const float dg = float(start.green - end.green) / float(kBands);
    const float db = float(start.blue - end.blue) / float(kBands);

    platform::Rect band;
    band.right = roundToEven<qint32>(frm.ScaleWidth());
    band.bottom = roundToEven<qint32>(h);
    float s = 0;

    platform::Win32 &api = platform::win32();
    for (int k = 1; k <= kBands; ++k) {
        const platform::Handle brush = api.CreateSolidBrush(
            rgb(roundToEven<qint32>(r), roundToEven<qint32>(g), roundToEven<qint32>(b)));
        api.FillRect(frm.hDC(), band, brush); // a brush of 0 fills nothing
        api.DeleteObject(brush);
        r -= dr;
        g -= dg;
        b -= db;
        s += h;
        band.top = roundToEven<qint32>(s);
        band.bottom = roundToEven<qint32>(s + h);
    }

    frm.setScaleMode(savedMode);
}

} // namespace paint
