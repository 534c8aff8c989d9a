#pragma once

#include "pixelart.h"

#include <cstdint>
#include <vector>

namespace zib::assetgen {

// GIF89a with one global colour table and no local tables. Every frame covers
// the whole canvas with disposal 1 (do not dispose). A Graphic Control
// Extension precedes a frame when the picture has a transparent colour or
// several frames, or the frame has a non-zero delay.
std::vector<std::uint8_t> encodeGif(const Picture &picture);

} // namespace zib::assetgen
