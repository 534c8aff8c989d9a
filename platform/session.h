#pragma once

// The kind of session the window program runs in, found once when the desktop is made and
// handed to what behaves differently in each: the desktop, the clipboard, insertion and the
// keeper's start.

class QString;

namespace zib::platform {

enum class SessionKind {
    X11,          // an X server, no Wayland compositor named
    XWayland,     // X11 through a Wayland compositor's XWayland
    NativeWayland // Qt's Wayland platform: no X at all
};

// From the platform Qt runs on and WAYLAND_DISPLAY. Qt's offscreen platform counts as X11
// without a connection, as the X11 calls find none there.
SessionKind sessionKind();

// Before the application object exists: in a Wayland session that also offers X11
// (XWayland), runs on X11, where pinning on top, the notification area and the window
// manager's move all work. A platform the user chose stays.
void preferX11();

// Before the application object exists: true when the program will reach a display (Qt
// aborts with a core dump when it cannot); on false, `why` says what is missing.
bool displayReachable(QString *why);

} // namespace zib::platform
