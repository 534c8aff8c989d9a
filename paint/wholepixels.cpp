#include "paint/wholepixels.h"

#include <algorithm>

namespace zib::paint {

int wholeFactor(QSize size, int longest) {
    const int side = std::max(size.width(), size.height());
    return side > 0 ? std::max(1, longest / side) : 1;
}

QImage enlargedByWholePixels(const QImage &picture, int longest) {
    const int factor = wholeFactor(picture.size(), longest);
    return picture.convertToFormat(QImage::Format_ARGB32)
        .scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace zib::paint
