#include "gifwrite.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace zib::assetgen {

namespace {

void u16(std::vector<std::uint8_t> &out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

int tableBits(std::size_t entries) {
    int bits = 1;
    while ((std::size_t{1} << bits) < entries)
        ++bits;
    return bits;
}

class BitWriter {
public:
    void put(int code, int size) {
        m_bits |= static_cast<std::uint32_t>(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    std::vector<std::uint8_t> finish() {
        if (m_count > 0)
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits & 0xFF));
        m_bits = 0;
        m_count = 0;
        return std::move(m_bytes);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// Variable-length LZW as GIF decoders expect it: the code size grows once the
// entry just added is 2^size (decoders see that entry one code later, which is
// when they grow), and a clear code is sent when the 12-bit table fills.
std::vector<std::uint8_t> lzw(const std::vector<std::uint8_t> &pixels, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    std::unordered_map<std::uint32_t, int> table;
    int codeSize = minCodeSize + 1;
    int next = eoi + 1;
    BitWriter out;
    out.put(clear, codeSize);

    int current = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::uint32_t key = (static_cast<std::uint32_t>(current) << 8) | pixels[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        out.put(current, codeSize);
        table.emplace(key, next);
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
        ++next;
        if (next == 4096) {
            out.put(clear, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            next = eoi + 1;
        }
        current = pixels[i];
    }
    out.put(current, codeSize);
    // The decoder adds an entry for that last code too, and may grow before reading
    // end-of-information.
    if (next == (1 << codeSize) && codeSize < 12)
        ++codeSize;
    out.put(eoi, codeSize);
    return out.finish();
}

} // namespace

std::vector<std::uint8_t> encodeGif(const Picture &picture) {
    const int bits = tableBits(picture.colors.size());
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    u16(out, picture.width);
    u16(out, picture.height);
    // Global table present, colour resolution and table size both `bits`.
    out.push_back(static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.push_back(0); // background colour index
    out.push_back(0); // no pixel aspect ratio
    for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
        const Color c = i < picture.colors.size() ? picture.colors[i] : Color{};
        out.insert(out.end(), {c.r, c.g, c.b});
    }

    if (picture.loop) {
        out.insert(out.end(), {0x21, 0xFF, 0x0B});
        for (char c : std::string("NETSCAPE2.0"))
            out.push_back(static_cast<std::uint8_t>(c));
        out.insert(out.end(),
                   {0x03, 0x01, 0x00, 0x00, 0x00}); // sub-block 1, loop count 0 (forever)
    }

    const int minCodeSize = std::max(2, bits);
    for (const Picture::Frame &frame : picture.frames) {
        if (picture.transparent >= 0 || picture.frames.size() > 1 || frame.delay > 0) {
            out.insert(out.end(), {0x21, 0xF9, 0x04});
            const int disposal = 1;
            out.push_back(
                static_cast<std::uint8_t>((disposal << 2) | (picture.transparent >= 0 ? 1 : 0)));
            u16(out, frame.delay);
            out.push_back(
                static_cast<std::uint8_t>(picture.transparent >= 0 ? picture.transparent : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        u16(out, 0);
        u16(out, 0);
        u16(out, picture.width);
        u16(out, picture.height);
        out.push_back(0); // no local table, not interlaced

        out.push_back(static_cast<std::uint8_t>(minCodeSize));
        const std::vector<std::uint8_t> data = lzw(frame.indices, minCodeSize);
        for (std::size_t pos = 0; pos < data.size(); pos += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                       data.begin() + static_cast<std::ptrdiff_t>(pos + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

} // namespace zib::assetgen
