/*
 * Parts the keeper's input into a header line and a payload, and accepts the whole of it or
 * nothing. Text passes through isUtf8, which shares one strict decoder with latin1FromUtf8, so
 * both refuse the same malformed sequences. No state is kept between calls, and results own copies
 * of their bytes.
 */
#include "clipkeeper/handoff.h"

#include <cstdlib>

namespace zib::clipkeeper {

bool waylandSessionNamed() {
    const char *display = std::getenv("WAYLAND_DISPLAY");
    const char *socket = std::getenv("WAYLAND_SOCKET");
    // A variable set to an empty string counts as unset.
    return (display && *display) || (socket && *socket);
}

namespace {

// Decodes the sequence at text[i], advancing i; nothing for a malformed one.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t &i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Needs i within text; checked before the loop so that no continuation byte is read past the
    // end.
    if (text.size() - i < length)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // least catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must
    // reach.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += length;
    return cp;
}

} // namespace

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (!nextCodePoint(text, i))
            return false;
    return true;
}

std::optional<std::string> latin1FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto cp = nextCodePoint(utf8, i);
        // Code points up to 0xFF equal their Latin-1 bytes: C3 A9 decodes to 0xE9, written as that
        // one byte.
        if (!cp || *cp > 0xFF)
            return std::nullopt;
        out += static_cast<char>(*cp);
    }
    return out;
}

std::optional<HandOff> parseHandOff(std::string_view input) {
    if (input.size() > kMaxInput)
        return std::nullopt;
    const std::size_t newline = input.find('\n');
    if (newline == std::string_view::npos)
        return std::nullopt;
    std::string_view first = input.substr(0, newline);
    Payload payload = Payload::Text;
    if (const std::size_t blank = first.find(' '); blank != std::string_view::npos) {
        // All that follows the first blank must match, so a second blank or a trailing carriage
        // return is refused.
        if (first.substr(blank + 1) != kPngType)
            return std::nullopt;
        payload = Payload::Png;
        first = first.substr(0, blank);
    }
    // UINT32_MAX, 4294967295, has ten digits; with no more than that the 64-bit sum cannot
    // overflow before the range check below.
    if (first.empty() || first.size() > 10)
        return std::nullopt;
    std::uint64_t owner = 0;
    for (const char c : first) {
        if (c < '0' || c > '9')
            return std::nullopt;
        owner = owner * 10 + std::uint64_t(c - '0');
    }
    if (owner > UINT32_MAX)
        return std::nullopt;
    const std::string_view data = input.substr(newline + 1);
    // A PNG signature with nothing after it is refused, as is empty text.
    const bool wellFormed = payload == Payload::Png
                                ? data.size() > kPngSignature.size() &&
                                      data.substr(0, kPngSignature.size()) == kPngSignature
                                : !data.empty() && isUtf8(data);
    if (!wellFormed)
        return std::nullopt;
    // The input has no field for windowless, so it is false here.
    return HandOff{std::uint32_t(owner), std::string(data), false, payload};
}

} // namespace zib::clipkeeper
