#pragma once

// Whether a copied image is a palette picture with each pixel repeated by a whole factor.

#include <QImage>

#include <gtest/gtest.h>

namespace zib::pictures {

// `copied` is `picture` (its first frame) enlarged by one whole factor in both directions,
// each pixel a block of its colour, transparent where the picture is; `factor` gets it.
inline ::testing::AssertionResult
isWholePixelEnlargement(const QImage &copied, const QImage &picture, int *factor = nullptr) {
    if (copied.isNull() || picture.isNull())
        return ::testing::AssertionFailure()
               << (copied.isNull() ? "the copy decodes to no image" : "no picture to compare");
    const int times = copied.width() / picture.width();
    if (times < 1 || copied.size() != picture.size() * times)
        return ::testing::AssertionFailure()
               << copied.width() << "x" << copied.height() << " is no whole multiple of "
               << picture.width() << "x" << picture.height();
    const QImage big = copied.convertToFormat(QImage::Format_ARGB32);
    const QImage small = picture.convertToFormat(QImage::Format_ARGB32);
    // Transparent is transparent, whatever colour an encoder leaves under it.
    const auto same = [](QRgb a, QRgb b) { return a == b || (qAlpha(a) == 0 && qAlpha(b) == 0); };
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            if (!same(big.pixel(x, y), small.pixel(x / times, y / times)))
                return ::testing::AssertionFailure() << "differs at " << x << "," << y;
    if (factor)
        *factor = times;
    return ::testing::AssertionSuccess();
}

} // namespace zib::pictures
