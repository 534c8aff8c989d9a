#pragma once

// Readers for the pixel-art text sources under assets/src/: one for GIF
// pictures (size / colors / color / transparent / loop / frame) and one for
// icons (image / color / transparent / pixels). HACKING-assets.md describes
// both formats. Every fault is reported as "file:line: message".

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zib::assetgen {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string &file, int line, const std::string &message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

struct Picture {
    struct Frame {
        int delay = 0;                     // hundredths of a second
        std::vector<std::uint8_t> indices; // width * height, top row first
    };
    int width = 0;
    int height = 0;
    std::vector<Color> colors; // the whole table: a power of two from 2 to 256 entries
    int transparent = -1;      // colour index, or -1
    bool loop = false;
    std::vector<Frame> frames;
};

struct Icon {
    struct Image {
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0; // 1, 4 or 8; the table has 2^bits entries
        std::vector<Color> colors;
        int transparent = -1;              // colour index masked out, or -1
        std::vector<std::uint8_t> indices; // width * height, top row first
    };
    std::vector<Image> images; // in directory order
};

// `file` only labels error messages.
Picture parsePicture(const std::string &text, const std::string &file);
Icon parseIcon(const std::string &text, const std::string &file);

} // namespace zib::assetgen
