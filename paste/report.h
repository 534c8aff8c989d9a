#pragma once

// What zib --doctor asks zib-paste about the displays, so that zib itself loads no X or
// Wayland library: one "key value" line each, for the X display of $DISPLAY and the Wayland
// compositor of $WAYLAND_DISPLAY, and the desktop portal on the session bus (written by the
// caller, from typing/).

#include <cstdio>

namespace zib::paste {

// Lines written, each a key, a space and a value (possibly empty):
//   x11 reachable|unreachable|unset
//   x11-window-manager NAME       (empty: none runs)
//   x11-tray yes|no               (a window owns _NET_SYSTEM_TRAY_S<screen>)
//   x11-clipboard-manager yes|no  (a window owns CLIPBOARD_MANAGER)
//   x11-xtest yes|no
//   (with WAYLAND_DISPLAY set)
//   portal-remote-desktop no-bus|no-portal|no-remote-desktop|no-keyboard|keyboard
//   portal-version N              (the RemoteDesktop interface's; 0 where there is none)
//   portal-token saved|none       (a permission kept from an earlier run)
//   wayland reachable|unreachable|unset
//   wayland-global INTERFACE      (one line each; written by the caller, from typing/)
void reportX11(std::FILE *out);

} // namespace zib::paste
