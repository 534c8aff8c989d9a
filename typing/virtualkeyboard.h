#pragma once

// Typing into the focused window of a Wayland compositor that offers virtual keyboards
// (zwp_virtual_keyboard_manager_v1: sway and the other wlroots compositors): a keyboard of
// ZIB's own joins the seat, with a keymap made for the text (typing/keymap.h), so any
// character arrives. Plain C++ and libwayland-client.

#include "typing/typing.h"

#include <string_view>

namespace zib::typing {

// Whether the compositor of $WAYLAND_DISPLAY offers a virtual keyboard and a seat.
Typing canTypeWithVirtualKeyboard();

Typing typeWithVirtualKeyboard(std::string_view utf8);

} // namespace zib::typing
