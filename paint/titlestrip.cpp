#include "paint/titlestrip.h"

#include "paint/rounding.h"

#include <algorithm>
#include <cmath>

namespace zib::paint {

QRgb stripLineColour(int line) {
    return qRgb(roundToEven<qint16>(255 - 0.7 * line), 0, 110);
}

std::vector<QRgb> stripRows(int height, const QColor &background) {
    std::vector<QRgb> rows(size_t(std::max(height, 0)), background.rgb());
    const double rowsPerLine = height / double(kStripLines);
    for (int line = 0; line < kStripLines; ++line) {
        const double row = std::nearbyint(line * rowsPerLine);
        if (row >= 0 && row < height)
            rows[size_t(row)] = stripLineColour(line);
    }
    return rows;
}

} // namespace zib::paint
