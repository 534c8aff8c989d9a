#pragma once

#include <QtGlobal>

#include <array>

class QImage;

namespace zib::paint {

inline constexpr int kFadeBands = 64;

// One band of the gradient: rows top up to, not including, bottom, columns 0 up to right,
// in one colour 0x00BBGGRR.
struct FadeBand {
    qint32 top = 0;
    qint32 bottom = 0;
    qint32 right = 0;
    quint32 color = 0;
};

// The 64 bands over an area of width x height pixels, from colStart at the top to one step
// short of colEnd at the bottom. A width or band edge beyond the 32-bit range is the run-time
// error "Overflow".
std::array<FadeBand, kFadeBands> fadeBands(float width, float height, const qint32 &colStart,
                                           const qint32 &colEnd);

// Paints the bands over the whole image, in place.
void FadeBox(QImage &image, const qint32 &colStart, const qint32 &colEnd);

} // namespace zib::paint
