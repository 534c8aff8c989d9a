#pragma once

#include <QImage>
#include <QSize>

namespace zib::paint {

// The largest whole factor that keeps both sides of `size` within `longest` pixels; 1 for a
// size already beyond it (never shrunk) and for an empty one.
int wholeFactor(QSize size, int longest);

// The picture's first frame in 32-bit ARGB, each pixel a square block of wholeFactor pixels:
// crisp at a size a chat shows well, where smoothing would blur pixel art.
QImage enlargedByWholePixels(const QImage &picture, int longest);

} // namespace zib::paint
