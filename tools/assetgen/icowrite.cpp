#include "icowrite.h"

namespace zib::assetgen {

namespace {

void u16(std::vector<std::uint8_t> &out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void u32(std::vector<std::uint8_t> &out, std::uint32_t value) {
    u16(out, value & 0xFFFF);
    u16(out, value >> 16);
}

// BMP rows are padded to whole 32-bit words.
std::size_t rowBytes(int width, int bits) {
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

std::vector<std::uint8_t> bitmap(const Icon::Image &image) {
    const std::size_t xorRow = rowBytes(image.width, image.bitsPerPixel);
    const std::size_t andRow = rowBytes(image.width, 1);
    const std::size_t entries = std::size_t{1} << image.bitsPerPixel;

    std::vector<std::uint8_t> out;
    u32(out, 40);
    u32(out, static_cast<std::uint32_t>(image.width));
    u32(out, static_cast<std::uint32_t>(image.height * 2)); // XOR bitmap and AND mask stacked
    u16(out, 1);
    u16(out, static_cast<std::uint32_t>(image.bitsPerPixel));
    u32(out, 0); // BI_RGB
    u32(out, static_cast<std::uint32_t>((xorRow + andRow) * image.height));
    u32(out, 0);
    u32(out, 0);
    u32(out, 0); // every table entry used
    u32(out, 0);
    for (std::size_t i = 0; i < entries; ++i) {
        const Color c = i < image.colors.size() ? image.colors[i] : Color{};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }

    std::vector<std::uint8_t> xorBits(xorRow * image.height, 0);
    std::vector<std::uint8_t> andBits(andRow * image.height, 0);
    const int perByte = 8 / image.bitsPerPixel;
    for (int y = 0; y < image.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(image.height - 1 - y); // bottom-up
        for (int x = 0; x < image.width; ++x) {
            const int index = image.indices[static_cast<std::size_t>(y) * image.width + x];
            const int shift =
                (perByte - 1 - x % perByte) * image.bitsPerPixel; // leftmost pixel in the high bits
            xorBits[row * xorRow + x / perByte] |= static_cast<std::uint8_t>(index << shift);
            if (index == image.transparent)
                andBits[row * andRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    out.insert(out.end(), xorBits.begin(), xorBits.end());
    out.insert(out.end(), andBits.begin(), andBits.end());
    return out;
}

} // namespace

std::vector<std::uint8_t> encodeIco(const Icon &icon) {
    std::vector<std::vector<std::uint8_t>> bitmaps;
    for (const Icon::Image &image : icon.images)
        bitmaps.push_back(bitmap(image));

    std::vector<std::uint8_t> out;
    u16(out, 0);
    u16(out, 1); // icon, not cursor
    u16(out, static_cast<std::uint32_t>(icon.images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * icon.images.size());
    for (std::size_t i = 0; i < icon.images.size(); ++i) {
        const Icon::Image &image = icon.images[i];
        out.push_back(static_cast<std::uint8_t>(image.width & 0xFF)); // 256 is stored as 0
        out.push_back(static_cast<std::uint8_t>(image.height & 0xFF));
        out.push_back(
            static_cast<std::uint8_t>(image.bitsPerPixel < 8 ? 1 << image.bitsPerPixel : 0));
        out.push_back(0);
        u16(out, 1);
        u16(out, static_cast<std::uint32_t>(image.bitsPerPixel));
        u32(out, static_cast<std::uint32_t>(bitmaps[i].size()));
        u32(out, offset);
        offset += static_cast<std::uint32_t>(bitmaps[i].size());
    }
    for (const std::vector<std::uint8_t> &b : bitmaps)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace zib::assetgen
