#pragma once

// What typing a text on a keyboard of one's own sends, worked out without a display: a
// keymap in xkbcommon's text form with one key for each character the text needs (its
// Unicode keysym), and the keys in the text's order. Any character can be typed that way,
// with no layout of the user's involved.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zib::typing {

// A keymap and the keys typed on it, as evdev key codes (the keymap's keycodes less 8).
struct KeyRun {
    std::string keymap;
    std::vector<std::uint32_t> keys;
};

// Clients that speak X through XWayland read keycodes up to 255 alone: one keymap holds at
// most this many characters, and a text that needs more is typed in several runs.
inline constexpr std::size_t kKeysPerKeymap = 200;

// The keysym name xkbcommon reads for a character: Return and Tab for a line end and a tab,
// U+hex for the rest; empty for another control character, which no key types.
std::string keysymName(char32_t character);

// The X keysym of a character, as the RemoteDesktop portal takes it: Return and Tab for a
// line end and a tab, the Latin-1 code for a Latin-1 character (so the user's layout has it
// where it has that key), 0x01000000 plus the code point for the rest; 0 for another control
// character.
std::uint32_t keysymFor(char32_t character);

// The runs that type the text, in order; empty when it holds a character no key types.
std::vector<KeyRun> keyRunsFor(std::u32string_view text);

} // namespace zib::typing
