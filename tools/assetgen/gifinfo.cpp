#include "gifinfo.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zib::gif {

namespace {

class Cursor {
public:
    explicit Cursor(const std::vector<std::uint8_t> &bytes) : m_bytes(bytes) {}

    std::size_t offset() const { return m_pos; }

    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error("GIF: " + what + " at byte " + std::to_string(m_pos));
    }

    std::uint8_t byte() {
        if (m_pos >= m_bytes.size())
            fail("unexpected end of data");
        return m_bytes[m_pos++];
    }

    int u16() {
        const int lo = byte();
        return lo | (byte() << 8);
    }

    std::vector<Rgb> table(int entries) {
        std::vector<Rgb> colors(static_cast<std::size_t>(entries));
        for (Rgb &c : colors) {
            c.r = byte();
            c.g = byte();
            c.b = byte();
        }
        return colors;
    }

    // Concatenates a chain of data sub-blocks up to its zero-length terminator.
    std::vector<std::uint8_t> subBlocks() {
        std::vector<std::uint8_t> data;
        for (int n = byte(); n != 0; n = byte()) {
            for (int i = 0; i < n; ++i)
                data.push_back(byte());
        }
        return data;
    }

private:
    const std::vector<std::uint8_t> &m_bytes;
    std::size_t m_pos = 0;
};

std::vector<std::uint8_t> decodeLzw(Cursor &in, int minCodeSize, std::size_t pixelCount) {
    if (minCodeSize < 2 || minCodeSize > 8)
        in.fail("LZW minimum code size " + std::to_string(minCodeSize));
    const std::vector<std::uint8_t> data = in.subBlocks();

    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    // Each code's string is stored as (prefix code, last byte) with its length.
    std::vector<int> prefix(4096, -1);
    std::vector<std::uint8_t> suffix(4096, 0);
    std::vector<int> length(4096, 0);
    for (int i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
        length[i] = 1;
    }

    int codeSize = minCodeSize + 1;
    int next = eoi + 1;
    int previous = -1;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t pos = 0;
    bool ended = false;
    std::vector<std::uint8_t> out;
    out.reserve(pixelCount);
    std::vector<std::uint8_t> scratch;

    while (!ended) {
        while (bitCount < codeSize && pos < data.size()) {
            bits |= static_cast<std::uint32_t>(data[pos++]) << bitCount;
            bitCount += 8;
        }
        if (bitCount < codeSize)
            in.fail("LZW data ends without an end-of-information code");
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = eoi + 1;
            previous = -1;
            continue;
        }
        if (code == eoi) {
            ended = true;
            break;
        }
        if (previous < 0) {
            if (code >= clear)
                in.fail("LZW stream starts with undefined code " + std::to_string(code));
            out.push_back(static_cast<std::uint8_t>(code));
            previous = code;
            continue;
        }
        if (code > next) {
            in.fail("LZW code " + std::to_string(code) + " not yet defined");
        }

        // code == next is the KwKwK case: the string is previous + first byte of previous.
        const int source = code == next ? previous : code;
        scratch.assign(static_cast<std::size_t>(length[source]), 0);
        for (int c = source, i = length[source] - 1; c >= 0; c = prefix[c], --i)
            scratch[i] = suffix[c];
        const std::uint8_t first = scratch[0];
        if (code == next)
            scratch.push_back(first);
        out.insert(out.end(), scratch.begin(), scratch.end());

        if (next < 4096) {
            prefix[next] = previous;
            suffix[next] = first;
            length[next] = length[previous] + 1;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
        if (out.size() > pixelCount)
            in.fail("frame holds more pixels than its size");
    }
    if (out.size() != pixelCount) {
        in.fail("frame holds " + std::to_string(out.size()) + " pixels, expected " +
                std::to_string(pixelCount));
    }
    return out;
}

std::vector<std::uint8_t> deinterlace(const std::vector<std::uint8_t> &rows, int width,
                                      int height) {
    std::vector<std::uint8_t> out(rows.size());
    std::size_t src = 0;
    static const int start[] = {0, 4, 2, 1};
    static const int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass]) {
            std::memcpy(&out[static_cast<std::size_t>(y) * width], &rows[src],
                        static_cast<std::size_t>(width));
            src += static_cast<std::size_t>(width);
        }
    }
    return out;
}

} // namespace

Info read(const std::vector<std::uint8_t> &bytes) {
    Cursor in(bytes);
    Info info;

    std::string signature;
    for (int i = 0; i < 6; ++i)
        signature += static_cast<char>(in.byte());
    if (signature != "GIF87a" && signature != "GIF89a")
        in.fail("bad signature");
    info.version = signature.substr(3);

    info.width = in.u16();
    info.height = in.u16();
    const int screenFlags = in.byte();
    info.background = in.byte();
    in.byte(); // pixel aspect ratio
    if (screenFlags & 0x80)
        info.colors = in.table(2 << (screenFlags & 7));

    Frame pending; // carries a control block's settings to the next image
    for (;;) {
        const int introducer = in.byte();
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            const int label = in.byte();
            if (label == 0xF9) {
                if (in.byte() != 4)
                    in.fail("graphic control block size is not 4");
                const int flags = in.byte();
                pending.hasControl = true;
                pending.disposal = (flags >> 2) & 7;
                pending.delay = in.u16();
                const int index = in.byte();
                pending.transparent = (flags & 1) ? index : -1;
                if (in.byte() != 0)
                    in.fail("graphic control block lacks its terminator");
            } else if (label == 0xFF) {
                const int size = in.byte();
                std::string id;
                for (int i = 0; i < size; ++i)
                    id += static_cast<char>(in.byte());
                const std::vector<std::uint8_t> data = in.subBlocks();
                if (id == "NETSCAPE2.0" || id == "ANIMEXTS1.0") {
                    if (data.size() < 3 || data[0] != 1)
                        in.fail("malformed looping block");
                    info.looping = true;
                    info.loopCount = data[1] | (data[2] << 8);
                }
            } else {
                in.subBlocks(); // comment, plain text or unknown extension
            }
            continue;
        }
        if (introducer != 0x2C)
            in.fail("unknown block introducer " + std::to_string(introducer));

        Frame frame = pending;
        pending = Frame();
        frame.left = in.u16();
        frame.top = in.u16();
        frame.width = in.u16();
        frame.height = in.u16();
        const int flags = in.byte();
        frame.interlaced = (flags & 0x40) != 0;
        if (flags & 0x80)
            frame.localColors = in.table(2 << (flags & 7));
        if (frame.localColors.empty() && info.colors.empty())
            in.fail("frame has no colour table");
        if (frame.left + frame.width > info.width || frame.top + frame.height > info.height) {
            in.fail("frame lies outside the logical screen");
        }
        const int minCodeSize = in.byte();
        const std::size_t count =
            static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
        frame.indices = decodeLzw(in, minCodeSize, count);
        if (frame.interlaced)
            frame.indices = deinterlace(frame.indices, frame.width, frame.height);
        info.frames.push_back(std::move(frame));
    }
    if (in.offset() != bytes.size())
        in.fail("data after the trailer");
    if (info.frames.empty())
        in.fail("no image");
    return info;
}

Info readFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path + ": cannot open");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    try {
        return read(bytes);
    } catch (const std::runtime_error &e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

} // namespace zib::gif
