#pragma once

// Typing into the focused window of a Wayland compositor that offers virtual keyboards
// (zwp_virtual_keyboard_manager_v1: sway and the other wlroots compositors): a keyboard of
// ZIB's own joins the seat, with a keymap made for the text (typing/keymap.h). Plain C++ and
// libwayland-client.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::typing {

struct Typing {
    enum Outcome {
        Typed,      // the compositor took every key without an error
        NotOffered, // no virtual keyboard here: message says what is missing
        Failed,     // the compositor refused, or the connection broke
    };
    Outcome outcome = Failed;
    std::string message; // one line for the user; empty when typed
};

// Whether the compositor of $WAYLAND_DISPLAY offers a virtual keyboard and a seat.
Typing canType();

// Types the UTF-8 text into the window that has the seat's keyboard focus. The compositor
// says nothing of what the window made of the keys: Typed claims no more than that.
Typing typeText(std::string_view utf8);

// The interfaces the compositor of $WAYLAND_DISPLAY offers; nullopt when it cannot be reached.
std::optional<std::vector<std::string>> waylandGlobals();

} // namespace zib::typing
