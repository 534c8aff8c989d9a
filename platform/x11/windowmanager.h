#pragma once

// What the X11 desktop needs beyond Qt's own window flags. Every call is a no-op on other
// platforms, so callers need no #ifdef.

#include <initializer_list>

class QWidget;
class QString;

namespace zib::platform::x11 {

// Adds or removes window-manager states of a top-level window: on the property while it is
// unmapped (Qt merges its own states in when it maps the window), through the window manager
// while it is mapped. False where there is no X11 connection.
bool setNetWmStates(QWidget *window, std::initializer_list<const char *> states, bool on);

// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER. Needed before every map, since
// window managers drop the states of a withdrawn window.
void keepOutOfTaskbar(QWidget *window);

// _NET_WM_STATE_ABOVE, changed in place: no new native window, no blink, no move.
bool setAbove(QWidget *window, bool on);

// True unless the program runs on X11 with no window manager (no valid
// _NET_SUPPORTING_WM_CHECK on the root): then nothing can iconify a window or list it.
bool windowManagerRuns();

// On X11, true when a window manager runs and lists `atom` in _NET_SUPPORTED on the root;
// elsewhere (no X11 connection), `elsewhere`.
bool windowManagerSupports(const char *atom, bool elsewhere);

// True when the program will reach a display: Qt aborts with a core dump when it cannot.
// Called before the application object exists; on false, `why` says what is missing.
bool displayReachable(QString *why);

// In a Wayland session that also offers X11 (XWayland), runs on X11, where pinning on top,
// the notification area and the window manager's move all work. Called before the
// application object exists; a platform the user chose stays.
void preferX11();

} // namespace zib::platform::x11
