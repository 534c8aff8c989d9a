#pragma once

// What a paste into another window sends, worked out without X: the keys a window pastes
// the clipboard with, found by its WM_CLASS, and the key events that press them around the
// modifiers the user holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zib::paste {

enum class PasteKeys { ControlV, ControlShiftV, ShiftInsert };

struct PasteKind {
    PasteKeys keys = PasteKeys::ControlV;
    // Shift+Insert in xterm and urxvt inserts PRIMARY, not CLIPBOARD: the text goes there too.
    bool readsPrimary = false;
};

// The keys for a top-level window by the instance and class of its WM_CLASS, in any case:
// Ctrl+V, or a terminal's own keys.
PasteKind pasteKindFor(std::string_view instance, std::string_view windowClass);

using Keycode = std::uint8_t;

struct KeyEvent {
    Keycode key = 0;
    bool press = false;
    bool operator==(const KeyEvent &other) const {
        return key == other.key && press == other.press;
    }
};

// The keys a paste presses, and the modifier keys the user holds down at that moment, lock
// keys left out (pressing one again would toggle its lock). 0 for a key the map lacks.
struct Keyboard {
    Keycode control = 0;
    Keycode shift = 0;
    Keycode v = 0;
    Keycode insert = 0;
    std::vector<Keycode> heldModifiers;
};

// Releases the modifiers the user holds, presses and releases the paste keys, then presses
// the held modifiers again. Empty when the keyboard lacks a key the paste needs.
std::vector<KeyEvent> pasteEvents(const Keyboard &keyboard, PasteKeys keys);

// What a paste can reach from here: X11 windows on an X display (under a Wayland compositor,
// XWayland's windows only), nothing on native Wayland, where only the compositor can type
// into another program's window.
enum class Reach { X11, X11WindowsOnly, NativeWayland, NoDisplay };

// From the values of DISPLAY and WAYLAND_DISPLAY; null or empty for unset.
Reach reachOf(const char *display, const char *waylandDisplay);
Reach reachFromEnvironment();

// One line for the user on what a paste reaches; empty for X11, which reaches every window.
std::string reachNote(Reach reach);

} // namespace zib::paste
