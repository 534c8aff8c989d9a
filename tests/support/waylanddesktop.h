#pragma once

// The Wayland desktops the end-to-end tests run zib on: headless sway, whose compositor
// offers clipboard control, and weston, which offers none, each with and without XWayland;
// GNOME's mutter and gnome-shell (no clipboard control either), with and without XWayland,
// and KDE's kwin_wayland (clipboard control) with XWayland.

#include "xsession.h"

#include <memory>
#include <ostream>

namespace zib::e2e {

enum class Compositor { Sway, Weston, Mutter, GnomeShell, Kwin };

struct WaylandDesktop {
    const char *name;
    Compositor compositor;
    bool xwayland; // zib on X11 through the compositor's XWayland; else Qt's Wayland platform
};

inline void PrintTo(const WaylandDesktop &desktop, std::ostream *os) {
    *os << desktop.name;
}

inline constexpr WaylandDesktop kWaylandDesktops[] = {
    {"SwayXwayland", Compositor::Sway, true},
    {"SwayNative", Compositor::Sway, false},
    {"WestonXwayland", Compositor::Weston, true},
    {"WestonNative", Compositor::Weston, false},
    {"MutterXwayland", Compositor::Mutter, true},
    {"MutterNative", Compositor::Mutter, false},
    {"GnomeShellXwayland", Compositor::GnomeShell, true},
    {"KwinXwayland", Compositor::Kwin, true},
};

// GNOME's compositors: input through their remote-desktop keyboard (XSession::pressEvdevKeys).
inline bool gnome(const WaylandDesktop &desktop) {
    return desktop.compositor == Compositor::Mutter || desktop.compositor == Compositor::GnomeShell;
}

// Whether the compositor keeps a window above the others: GNOME's and KDE's do for X windows,
// as X window managers; sway and weston keep none, and Wayland lets no program ask.
inline bool pinsAbove(const WaylandDesktop &desktop) {
    return desktop.xwayland && desktop.compositor != Compositor::Sway &&
           desktop.compositor != Compositor::Weston;
}

// The name a reason for a skip gives the compositor.
const char *compositorName(Compositor compositor);

// The desktop's session on top of `options` (a session bus, say): no window manager or tray
// of X's own. Natively on sway a virtual keyboard joins the seat, as a real one would, so
// that windows get the focus and their copies an input serial. Where the compositor cannot
// run, the test is skipped with the reason printed, and nothing is returned.
std::unique_ptr<XSession> startWaylandDesktop(const WaylandDesktop &desktop,
                                              SessionOptions options = {});

// What swaymsg prints for `arguments`; empty when it fails.
QString swayMessage(XSession &x, const QStringList &arguments);

} // namespace zib::e2e
