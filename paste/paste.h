#pragma once

// Pastes into the window that has the keyboard focus on an X display: finds it and its
// top-level's WM_CLASS, and presses its paste keys through the XTest extension, around the
// modifiers the user holds. Plain C++ over xcb, so a program without a toolkit can paste.

#include "paste/plan.h"
#include "paste/selection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zib::paste {

struct Request {
    // The text to paste: served on the selection the window pastes (CLIPBOARD, or PRIMARY
    // for xterm and urxvt) until the window has read it.
    std::string text;
    std::string display; // empty: $DISPLAY
    // The caller's own windows and WM_CLASS class: a paste never goes into them.
    std::vector<std::uint32_t> ownWindows;
    std::string ownClass;
};

struct Result {
    enum Outcome {
        Pasted,      // the focused window's program read the text
        NoTarget,    // no other program's window has the focus: nothing was sent
        Unreachable, // no X display: native Wayland, or none at all
        Failed,      // the display, XTest or the keyboard map would not serve
        NotTaken,    // the keys were pressed, but the window did not read the text in time
    };
    Outcome outcome = Failed;
    std::string message;     // one line for the user, without a program name; empty when pasted
    std::string targetClass; // the focused top-level's WM_CLASS class, when one was found
    PasteKeys keys = PasteKeys::ControlV;
    // The selection taken for the paste and what it held before, for the caller to give
    // back (giveBackInBackground) once the paste is over.
    xcb_atom_t selection = XCB_ATOM_NONE;
    SelectionContents previous;
};

// Waits up to 5 s for the window to read the text: the caller is held that long by a busy
// target, so the next paste cannot overtake this one.
Result pasteIntoFocusedWindow(const Request &request);

} // namespace zib::paste
