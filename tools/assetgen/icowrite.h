#pragma once

#include "pixelart.h"

#include <cstdint>
#include <vector>

namespace zib::assetgen {

// A Windows .ico: the directory, then each image as a BITMAPINFOHEADER (height
// doubled for the two bitmaps), its full colour table, the bottom-up XOR
// bitmap and the 1-bit AND mask (1 where the pixel is transparent).
std::vector<std::uint8_t> encodeIco(const Icon &icon);

} // namespace zib::assetgen
