#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zib::paint {

// A floating-point value as an integer: the nearest one, ties to even (the default rounding
// mode). A value outside the integer's range throws std::overflow_error "Overflow".
template <typename Int> Int roundToEven(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        throw std::overflow_error("Overflow");
    return Int(rounded);
}

} // namespace zib::paint
