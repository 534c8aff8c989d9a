#pragma once

// A small strict GIF reader for checking the committed pictures: it walks every
// block, decodes every frame's LZW data into colour indices and throws on the
// first thing a careful decoder would reject (bad signature, truncated block,
// invalid LZW code, a frame with too few or too many pixels, missing trailer).
//
//   zib::gif::Info info = zib::gif::readFile("assets/logo.gif");
//   info.width, info.height          logical screen size
//   info.colors.size()               global colour table entries (0 if none)
//   info.looping, info.loopCount     NETSCAPE2.0 block present, and its count
//   info.frames[i].delay             hundredths of a second (0 without a control block)
//   info.frames[i].transparent       transparent index, -1 if none
//   info.frames[i].indices           width * height indices, row by row
//
// Only the standard library is used, so tools and tests can share it.

#include <cstdint>
#include <string>
#include <vector>

namespace zib::gif {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool hasControl = false;      // a Graphic Control Extension came before it
    int delay = 0;                // hundredths of a second
    int disposal = 0;             // 0-7 as stored; 1 is "do not dispose"
    int transparent = -1;         // colour index, or -1 when the control block sets none
    std::vector<Rgb> localColors; // empty unless the frame has its own table
    bool interlaced = false;
    std::vector<std::uint8_t> indices; // width * height, top row first, deinterlaced

    int at(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

struct Info {
    std::string version; // "87a" or "89a"
    int width = 0;
    int height = 0;
    std::vector<Rgb> colors; // global colour table
    int background = 0;
    bool looping = false; // NETSCAPE2.0 application block present
    int loopCount = 0;    // 0 means loop forever
    std::vector<Frame> frames;
};

// Throws std::runtime_error naming the fault and its byte offset.
Info read(const std::vector<std::uint8_t> &bytes);
Info readFile(const std::string &path);

} // namespace zib::gif
