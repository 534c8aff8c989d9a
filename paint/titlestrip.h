#pragma once

#include <QColor>

#include <vector>

namespace zib::paint {

// The number of lines the strip's colours fall through, whatever its height.
inline constexpr int kStripLines = 256;

// The colour of strip line i: red falls from 255 by 0.7 a line (to the nearest integer, ties
// to even), green 0, blue 110.
QRgb stripLineColour(int line);

// The colour of each of `height` rows: the 256 lines are spread evenly over the rows (line i
// lands on row i * height / 256, to the nearest row, ties to even) and a row shows the last
// line that lands on it; a row no line reaches shows `background`.
std::vector<QRgb> stripRows(int height, const QColor &background);

} // namespace zib::paint
