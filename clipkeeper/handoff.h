#pragma once

// What zib hands zib-clipkeeper on its standard input: a text, or a picture as PNG, and the
// text conversions the keeper serves. No X here, so tests can run it anywhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zib::clipkeeper {

// The most input the keeper reads: far above any text or picture the program copies, and
// small enough to go in one property without the incremental protocol.
inline constexpr std::size_t kMaxInput = 64 * 1024;

// What the keeper serves: a text under the text types, or a PNG picture under image/png alone.
enum class Payload { Text, Png };

// The type named after the owner for a picture; a text names none.
inline constexpr char kPngType[] = "image/png";

// The first bytes of every PNG file.
inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// How the keeper ends.
enum Exit : int {
    kDone = 0,
    kBadInput = 1,
    kNoDisplay = 2,
    kNotOwner = 3, // another program copied since zib asked for the keeper
    kLostDisplay = 4,
};

struct HandOff {
    // The window that owns CLIPBOARD for zib: the keeper takes over only from it. 0 when zib
    // owns no window (`zib --copy`): the keeper takes the clipboard itself.
    std::uint32_t owner = 0;
    std::string data; // UTF-8 text, or the PNG file's bytes
    // Only the ways that need no window of the keeper's: zib's own window will take the copy
    // once it has the focus, and the keeper must not take that focus first.
    bool windowless = false;
    Payload payload = Payload::Text;
};

// The keeper's argument for a windowless hand-off.
inline constexpr std::string_view kWindowlessArgument = "--windowless";

// The window in decimal on a line of its own, then the text up to the end of input; for a
// picture the window is followed by a blank and kPngType, then come the PNG's bytes. Nothing
// for a missing or malformed number, another type, an empty text or text that is not UTF-8,
// or bytes that do not start as a PNG file does.
std::optional<HandOff> parseHandOff(std::string_view input);

// The input parseHandOff reads back; inline, so zib builds it without linking the keeper.
inline std::string formatHandOff(std::uint32_t owner, std::string_view data,
                                 Payload payload = Payload::Text) {
    std::string input = std::to_string(owner);
    if (payload == Payload::Png) {
        input += ' ';
        input += kPngType;
    }
    input += '\n';
    input += data;
    return input;
}

// True when the environment names a Wayland display (WAYLAND_DISPLAY or WAYLAND_SOCKET);
// asked also where the keeper is built without its Wayland side.
bool waylandSessionNamed();

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view text);

// The text in ISO 8859-1, as the STRING target wants it; nothing when it is not valid UTF-8
// or holds a character beyond U+00FF.
std::optional<std::string> latin1FromUtf8(std::string_view utf8);

} // namespace zib::clipkeeper
