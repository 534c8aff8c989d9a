#include "pixelart.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace zib::assetgen {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}
bool isPaletteChar(char c) {
    return c >= 0x21 && c <= 0x7E;
}

std::string quoted(char c) {
    if (isPaletteChar(c))
        return std::string("'") + c + "'";
    return "byte " + std::to_string(static_cast<unsigned char>(c));
}

class Lines {
public:
    Lines(const std::string &text, std::string file) : m_file(std::move(file)) {
        std::size_t start = 0;
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            start = 3;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_lines.push_back(std::move(line));
            start = end + 1;
        }
    }

    bool atEnd() const { return m_next >= m_lines.size(); }
    const std::string &take() { return m_lines[m_next++]; }
    // Of the line last taken; an empty file's faults are on line 1.
    int lineNumber() const { return std::max(1, static_cast<int>(m_next)); }

    [[noreturn]] void fail(const std::string &message) const {
        throw SourceError(m_file, lineNumber(), message);
    }
    [[noreturn]] void failAt(int line, const std::string &message) const {
        throw SourceError(m_file, line, message);
    }

private:
    std::string m_file;
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
};

// Splits a directive line on blanks and drops a trailing "# ..." comment. The
// character operand of color and transparent may itself be '#'.
std::vector<std::string> tokens(const std::string &line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::size_t j = i;
        while (j < line.size() && !isSpace(line[j]))
            ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    const std::size_t fixed = out[0] == "color" || out[0] == "transparent" ? 2 : 1;
    for (std::size_t k = fixed; k < out.size(); ++k) {
        if (out[k][0] == '#') {
            out.resize(k);
            break;
        }
    }
    return out;
}

bool isBlankOrComment(const std::string &line) {
    for (char c : line) {
        if (isSpace(c))
            continue;
        return c == '#';
    }
    return true;
}

int number(const Lines &in, const std::string &token, const char *what, int low, int high) {
    bool digits = !token.empty() && token.size() <= 6;
    for (char c : token)
        digits = digits && c >= '0' && c <= '9';
    const int value = digits ? std::stoi(token) : -1;
    if (!digits || value < low || value > high) {
        in.fail(std::string(what) + " '" + token + "' is not a number from " + std::to_string(low) +
                " to " + std::to_string(high));
    }
    return value;
}

void expectCount(const Lines &in, const std::vector<std::string> &t, std::size_t low,
                 std::size_t high, const char *usage) {
    if (t.size() < low || t.size() > high)
        in.fail(std::string("expected '") + usage + "'");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The colour table as it is being listed: characters in index order.
class Palette {
public:
    void reset(int size) {
        m_size = size;
        m_colors.assign(static_cast<std::size_t>(size), Color{});
        m_index.fill(-1);
        m_count = 0;
        m_transparentChar = 0;
    }
    bool sized() const { return m_size > 0; }

    void add(const Lines &in, const std::vector<std::string> &t) {
        expectCount(in, t, 3, 3, "color CHAR RRGGBB");
        if (t[1].size() != 1 || !isPaletteChar(t[1][0])) {
            in.fail("colour character '" + t[1] + "' must be one printable non-space character");
        }
        const char c = t[1][0];
        if (m_index[static_cast<unsigned char>(c)] >= 0)
            in.fail("character " + quoted(c) + " already has a colour");
        if (m_count >= m_size)
            in.fail("more colours than the " + std::to_string(m_size) + "-entry table holds");
        if (t[2].size() != 6)
            in.fail("colour '" + t[2] + "' is not RRGGBB hex");
        int rgb[3];
        for (int k = 0; k < 3; ++k) {
            const int hi = hexDigit(t[2][2 * k]);
            const int lo = hexDigit(t[2][2 * k + 1]);
            if (hi < 0 || lo < 0)
                in.fail("colour '" + t[2] + "' is not RRGGBB hex");
            rgb[k] = hi * 16 + lo;
        }
        m_colors[static_cast<std::size_t>(m_count)] =
            Color{static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                  static_cast<std::uint8_t>(rgb[2])};
        m_index[static_cast<unsigned char>(c)] = m_count++;
    }

    void setTransparent(const Lines &in, const std::vector<std::string> &t) {
        expectCount(in, t, 2, 2, "transparent CHAR");
        if (m_transparentChar != 0)
            in.fail("transparent colour given twice");
        if (t[1].size() != 1 || !isPaletteChar(t[1][0]))
            in.fail("transparent '" + t[1] + "' is not one character");
        m_transparentChar = t[1][0];
        m_transparentLine = in.lineNumber();
    }

    // Resolved once the colours are all listed, so "transparent" may come first.
    int transparentIndex(const Lines &in) const {
        if (m_transparentChar == 0)
            return -1;
        const int index = m_index[static_cast<unsigned char>(m_transparentChar)];
        if (index < 0)
            in.failAt(m_transparentLine,
                      "transparent character " + quoted(m_transparentChar) + " has no colour");
        return index;
    }
    int transparentLine() const { return m_transparentLine; }

    // Reads `height` rows of `width` palette characters; text after a row must be a comment.
    std::vector<std::uint8_t> grid(Lines &in, int width, int height, int startLine) const {
        std::vector<std::uint8_t> indices;
        indices.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            if (in.atEnd()) {
                in.failAt(startLine, "grid ends after " + std::to_string(y) + " rows, expected " +
                                         std::to_string(height));
            }
            const std::string &row = in.take();
            std::size_t run = 0;
            while (run < row.size() && !isSpace(row[run]))
                ++run;
            if (run != static_cast<std::size_t>(width)) {
                in.fail("row has " + std::to_string(run) + " pixels, expected " +
                        std::to_string(width));
            }
            std::size_t rest = run;
            while (rest < row.size() && isSpace(row[rest]))
                ++rest;
            if (rest < row.size() && row[rest] != '#')
                in.fail("text after the row that is not a '#' comment");
            for (std::size_t x = 0; x < run; ++x) {
                const int index = m_index[static_cast<unsigned char>(row[x])];
                if (index < 0) {
                    in.fail("unknown character " + quoted(row[x]) + " in column " +
                            std::to_string(x + 1));
                }
                indices.push_back(static_cast<std::uint8_t>(index));
            }
        }
        return indices;
    }

    const std::vector<Color> &colors() const { return m_colors; }

private:
    int m_size = 0;
    std::vector<Color> m_colors;
    std::array<int, 256> m_index{};
    int m_count = 0;
    char m_transparentChar = 0;
    int m_transparentLine = 0;
};

bool powerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

Picture parsePicture(const std::string &text, const std::string &file) {
    Lines in(text, file);
    Picture picture;
    Palette palette;
    bool sized = false;
    bool headerDone = false;

    while (!in.atEnd()) {
        const std::string &line = in.take();
        if (isBlankOrComment(line))
            continue;
        const std::vector<std::string> t = tokens(line);
        const std::string &word = t[0];
        const bool header = word == "size" || word == "colors" || word == "color" ||
                            word == "transparent" || word == "loop";
        if (header && headerDone)
            in.fail("'" + word + "' after the first frame");

        if (word == "size") {
            expectCount(in, t, 3, 3, "size WIDTH HEIGHT");
            if (sized)
                in.fail("size given twice");
            picture.width = number(in, t[1], "width", 1, 65535);
            picture.height = number(in, t[2], "height", 1, 65535);
            sized = true;
        } else if (word == "colors") {
            expectCount(in, t, 2, 2, "colors COUNT");
            if (palette.sized())
                in.fail("colors given twice");
            const int count = number(in, t[1], "colour count", 2, 256);
            if (!powerOfTwo(count))
                in.fail("colour count " + t[1] + " is not a power of two from 2 to 256");
            palette.reset(count);
        } else if (word == "color") {
            if (!palette.sized())
                in.fail("'color' before 'colors'");
            palette.add(in, t);
        } else if (word == "transparent") {
            palette.setTransparent(in, t);
        } else if (word == "loop") {
            expectCount(in, t, 1, 1, "loop");
            if (picture.loop)
                in.fail("loop given twice");
            picture.loop = true;
        } else if (word == "frame") {
            expectCount(in, t, 1, 2, "frame [DELAY]");
            if (!sized)
                in.fail("frame before 'size'");
            if (!palette.sized())
                in.fail("frame before 'colors'");
            if (!headerDone) {
                picture.transparent = palette.transparentIndex(in);
                headerDone = true;
            }
            Picture::Frame frame;
            if (t.size() == 2)
                frame.delay = number(in, t[1], "delay", 0, 65535);
            frame.indices = palette.grid(in, picture.width, picture.height, in.lineNumber());
            picture.frames.push_back(std::move(frame));
        } else {
            in.fail("unknown directive '" + word + "'");
        }
    }
    if (!sized)
        in.fail("no 'size' line");
    if (!palette.sized())
        in.fail("no 'colors' line");
    if (picture.frames.empty())
        in.fail("no frame");
    picture.colors = palette.colors();
    return picture;
}

Icon parseIcon(const std::string &text, const std::string &file) {
    Lines in(text, file);
    Icon icon;
    Palette palette;
    bool open = false; // an 'image' line whose 'pixels' have not come yet

    while (!in.atEnd()) {
        const std::string &line = in.take();
        if (isBlankOrComment(line))
            continue;
        const std::vector<std::string> t = tokens(line);
        const std::string &word = t[0];
        if (word == "image") {
            expectCount(in, t, 4, 4, "image WIDTH HEIGHT BITS");
            if (open)
                in.fail("'image' before the previous image's 'pixels'");
            Icon::Image image;
            image.width = number(in, t[1], "width", 1, 256);
            image.height = number(in, t[2], "height", 1, 256);
            image.bitsPerPixel = number(in, t[3], "bits a pixel", 1, 8);
            if (image.bitsPerPixel != 1 && image.bitsPerPixel != 4 && image.bitsPerPixel != 8) {
                in.fail("bits a pixel must be 1, 4 or 8");
            }
            palette.reset(1 << image.bitsPerPixel);
            icon.images.push_back(image);
            open = true;
        } else if (word == "color" || word == "transparent" || word == "pixels") {
            if (!open)
                in.fail("'" + word +
                        "' outside an image; start one with 'image WIDTH HEIGHT BITS'");
            if (word == "color") {
                palette.add(in, t);
            } else if (word == "transparent") {
                palette.setTransparent(in, t);
            } else {
                expectCount(in, t, 1, 1, "pixels");
                Icon::Image &image = icon.images.back();
                image.transparent = palette.transparentIndex(in);
                if (image.transparent >= 0) {
                    const Color &c = palette.colors()[static_cast<std::size_t>(image.transparent)];
                    // Windows draws (screen AND mask) XOR colour, so a masked pixel must be black.
                    if (c.r != 0 || c.g != 0 || c.b != 0) {
                        in.failAt(palette.transparentLine(), "transparent colour must be 000000");
                    }
                }
                image.colors = palette.colors();
                image.indices = palette.grid(in, image.width, image.height, in.lineNumber());
                open = false;
            }
        } else {
            in.fail("unknown directive '" + word + "'");
        }
    }
    if (open)
        in.fail("image without 'pixels'");
    if (icon.images.empty())
        in.fail("no image");
    return icon;
}

} // namespace zib::assetgen
