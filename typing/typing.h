#pragma once

// Typing a text into the window that has the keyboard focus on native Wayland, by whichever
// way the desktop offers: the virtual keyboard of wlroots compositors (virtualkeyboard.h),
// KDE's fake input (fakeinput.h) or the RemoteDesktop portal of GNOME and others (portal.h),
// tried in that order. Plain C++.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zib::typing {

struct Typing {
    enum Outcome {
        Typed,      // the desktop took every key without an error
        NotOffered, // no way to type here: message says what is missing
        Failed,     // the desktop refused, or the text cannot be typed this way
    };
    Typing() = default;
    Typing(Outcome kind, std::string why) : outcome(kind), message(std::move(why)) {}

    Outcome outcome = Failed;
    std::string message; // one line for the user; empty when typed
    std::string note;    // typed, but something the user should know (a permission not kept)
};

// The interfaces the compositor of $WAYLAND_DISPLAY offers; nullopt when it cannot be reached.
std::optional<std::vector<std::string>> waylandGlobals();

// Whether a way to type is offered here, without typing (nor asking the user anything).
Typing canTypeHere();

// Types the UTF-8 text by the first way offered. The desktop says nothing of what the
// window made of the keys: Typed claims no more than that it took them.
Typing typeIntoFocusedWindow(std::string_view utf8);

} // namespace zib::typing
