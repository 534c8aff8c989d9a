#pragma once

// What the X11 desktop needs beyond Qt's own window flags. Every call is a no-op on other
// platforms, so callers need no #ifdef.

class QWidget;
class QString;

namespace platform::x11 {

// Marks an unmapped top-level window with _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER. Needed before every map, since window managers drop the states of
// a withdrawn window; Qt merges its own states into the property when it maps the window.
void keepOutOfTaskbar(QWidget *window);

// True when the program will reach a display: Qt aborts with a core dump when it cannot.
// Called before the application object exists; on false, `why` says what is missing.
bool displayReachable(QString *why);

} // namespace platform::x11
