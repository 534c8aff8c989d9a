#pragma once

// Typing into the focused window of KDE's KWin through its fake input
// (org_kde_kwin_fake_input). KWin shows that interface only to a program whose desktop entry
// names it in X-KDE-Wayland-Interfaces (the package installs one for zib-paste), and it takes
// key codes only, read with the keymap the user chose: a character that no key of that
// layout types cannot be typed, and then nothing is. libwayland-client and libxkbcommon.

#include "typing/typing.h"

#include <string_view>

namespace zib::typing {

// The interface as KWin names it, which zib --doctor looks for among the globals too.
inline constexpr char kFakeInputInterface[] = "org_kde_kwin_fake_input";

// Whether the compositor of $WAYLAND_DISPLAY lets this program send keys with fake input.
Typing canTypeWithFakeInput();

Typing typeWithFakeInput(std::string_view utf8);

} // namespace zib::typing
