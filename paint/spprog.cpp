#include "paint/spprog.h"

#include "paint/rounding.h"

namespace paint {

namespace {

// Red of line i: 255 - 0.7 i in double precision, to the nearest 16-bit integer, ties to
// even (which every i ending in 5 meets).
qint16 lineRed(int i) {
    return roundToEven<qint16>(255 - 0.7 * i);
}

constexpr platform::ColorRef kLineBlue = 110u << 16;

} // namespace

void spProg(qint16 &val, StripBox &qpic) {
    if (val > 100)
        val = 100;
    qpic.Cls();
    qpic.setScaleHeight(256);
    qpic.setScaleWidth(100);
    if (val > 0) {
        for (int i = 0; i <= 255; ++i)
            qpic.Line(0.0f, float(i), float(val), float(i),
                      platform::ColorRef(lineRed(i)) | kLineBlue);
    }
    qpic.Refresh();
}

} // namespace paint
