#pragma once

// zib on an XSession: starting it and finding the windows it shows.

#include "xsession.h"

#include <QPoint>
#include <QStringList>

#include <vector>

namespace e2e {

// The program draws a 3-pixel frame; control positions are given inside it.
constexpr int kFrameWidth = 3;
constexpr QPoint clientToWindow(QPoint client) {
    return client + QPoint(kFrameWidth, kFrameWidth);
}

Process &startZib(XSession &x, const QStringList &arguments = {});

// Windows of the process a user sees on the desktop: viewable, not override-redirect
// (menus, tooltips), not docked in the tray.
std::vector<WindowId> desktopWindows(XSession &x, const Process &program);

// Waits until the program shows exactly one desktop window and returns it; throws
// with the session's logs if it does not, or if the program ends.
WindowId waitForMainWindow(XSession &x, Process &program, Duration timeout = 15s);

} // namespace e2e
