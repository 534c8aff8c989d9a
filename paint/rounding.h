#pragma once

#include "platform/errors.h"

#include <cmath>
#include <limits>

namespace zib::paint {

// A floating-point value as an integer: the nearest one, ties to even (the default rounding
// mode). A value outside the integer's range is the run-time error "Overflow".
template <typename Int> Int roundToEven(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        throw platform::RuntimeError(QStringLiteral("Overflow"));
    return Int(rounded);
}

} // namespace zib::paint
