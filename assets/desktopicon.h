#pragma once

#include <QIcon>
#include <QImage>

namespace zib {

// The square sizes the icon theme and the window icon carry.
inline constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The face for a square of `size` pixels: of its drawings at 16, 32 and 48 pixels, the one
// that a whole factor makes largest within the square (the larger drawing on a tie), scaled
// by that factor pixel for pixel and centred on transparency. Below 16 pixels, where no
// whole factor fits, the 16-pixel drawing is scaled down smoothly.
QImage desktopIconImage(int size);

// An icon that answers every size Qt asks for, at any device pixel ratio, with
// desktopIconImage; it lists kDesktopIconSizes as its available sizes.
QIcon desktopIcon();

} // namespace zib
