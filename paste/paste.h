#pragma once

// Pastes into the window that has the keyboard focus on an X display: finds it and its
// top-level's WM_CLASS, and presses its paste keys through the XTest extension, around the
// modifiers the user holds. Plain C++ over xcb, so a program without a toolkit can paste.

#include "paste/plan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zib::paste {

struct Request {
    // What the clipboard holds. Served on PRIMARY, for as long as the paste takes, to a
    // window that pastes PRIMARY.
    std::string text;
    std::string display; // empty: $DISPLAY
    // The caller's own windows and WM_CLASS class: a paste never goes into them.
    std::vector<std::uint32_t> ownWindows;
    std::string ownClass;
};

struct Result {
    enum Outcome {
        Pasted,
        NoTarget,    // no other program's window has the focus: nothing was sent
        Unreachable, // no X display: native Wayland, or none at all
        Failed,      // the display, XTest or the keyboard map would not serve
    };
    Outcome outcome = Failed;
    std::string message;     // one line for the user, without a program name; empty when pasted
    std::string targetClass; // the focused top-level's WM_CLASS class, when one was found
    PasteKeys keys = PasteKeys::ControlV;
};

Result pasteIntoFocusedWindow(const Request &request);

} // namespace zib::paste
