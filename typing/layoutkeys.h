#pragma once

// Typing a text on the keyboard layout the compositor already has, for compositors that take
// key codes but no keymap of a client's own (KDE's fake input): which keys, with Shift or the
// third level's key held, type each character. A character no key of the layout types cannot
// be typed that way; nothing is typed then, rather than a part of the text. libxkbcommon.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zib::typing {

struct KeyEvent {
    std::uint32_t code; // evdev key code
    bool pressed;
    bool operator==(const KeyEvent &other) const {
        return code == other.code && pressed == other.pressed;
    }
};

struct LayoutKeys {
    std::vector<KeyEvent> events; // every press and release, in order
    // Empty when every character has its keys; else why the text cannot be typed.
    std::string problem;
};

// The events that type the text on the keymap (xkbcommon's text form, as wl_keyboard hands
// it over), starting from no modifier held. Where the keymap has several layouts, a
// character counts only when the same keys type it in each, since a client cannot learn
// which one is active.
LayoutKeys layoutKeysFor(const std::string &keymap, std::u32string_view text);

} // namespace zib::typing
