#pragma once

#include <QColor>

#include <array>
#include <vector>

namespace zib::paint {

inline constexpr int kGradientBands = 64;

// One band of the gradient: rows top up to, not including, bottom, columns 0 up to right.
struct GradientBand {
    qint32 top = 0;
    qint32 bottom = 0;
    qint32 right = 0;
    QRgb color = 0;
};

// The 64 bands over an area of width x height pixels, from `top` at the top to one step
// short of `bottom` at the bottom. A width or band edge beyond the 32-bit range throws
// std::overflow_error.
std::array<GradientBand, kGradientBands> gradientBands(float width, float height, const QColor &top,
                                                       const QColor &bottom);

// The colour of each of `height` rows: the band that covers it. The bands span every row.
std::vector<QRgb> gradientRows(int width, int height, const QColor &top, const QColor &bottom);

} // namespace zib::paint
