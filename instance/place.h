#pragma once

// Where the one-instance channel of a user and display lives. Plain C++, no toolkit: the
// command line finds the running zib before it loads anything else.

#include <string>
#include <string_view>

namespace zib::instance {

// socket is empty when the runtime folder is missing or open to others; problem then says
// why, in one line.
struct Place {
    std::string socket;
    std::string lock;
    std::string problem;
};

// runtimeDir is $XDG_RUNTIME_DIR; display the X display ($DISPLAY) or, without one, the
// Wayland display. The folder must be a directory of this user that nobody else can enter.
Place placeFor(std::string_view runtimeDir, std::string_view display);
Place placeFromEnvironment();

// $DISPLAY, or without one $WAYLAND_DISPLAY.
std::string displayFromEnvironment();

} // namespace zib::instance
