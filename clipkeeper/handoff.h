#pragma once

// What zib hands zib-clipkeeper on its standard input, and the text conversions the keeper
// serves. No X here, so tests can run it anywhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zib::clipkeeper {

// The most input the keeper reads: far above any text the program copies, and small enough
// to go in one property without the incremental protocol.
inline constexpr std::size_t kMaxInput = 64 * 1024;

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
    std::string text; // UTF-8
    // Only the ways that need no window of the keeper's: zib's own window will take the copy
    // once it has the focus, and the keeper must not take that focus first.
    bool windowless = false;
};

// The keeper's argument for a windowless hand-off.
inline constexpr std::string_view kWindowlessArgument = "--windowless";

// The window in decimal on a line of its own, then the text up to the end of input. Nothing
// for a missing or malformed number, an empty text or text that is not UTF-8.
std::optional<HandOff> parseHandOff(std::string_view input);

// The input parseHandOff reads back; inline, so zib builds it without linking the keeper.
inline std::string formatHandOff(std::uint32_t owner, std::string_view utf8) {
    std::string input = std::to_string(owner);
    input += '\n';
    input += utf8;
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
