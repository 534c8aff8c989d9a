#pragma once

// zib on an XSession: starting it and finding the windows it shows.

#include "xsession.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zib::e2e {

// The program draws a 3-pixel frame; control positions are given inside it.
constexpr int kFrameWidth = 3;
constexpr QPoint clientToWindow(QPoint client) {
    return client + QPoint(kFrameWidth, kFrameWidth);
}

// The main window's outer size: what tells it from the program's other windows.
constexpr QSize kMainWindowSize(359, 245);

Process &startZib(XSession &x, const QStringList &arguments = {});

// Windows of the process a user sees on the desktop: viewable, not override-redirect
// (menus, tooltips), not docked in the tray.
std::vector<WindowId> desktopWindows(XSession &x, const Process &program);

// The process's icons docked in the tray and viewable there.
std::vector<WindowId> trayIcons(XSession &x, const Process &program);

// Its viewable pop-ups: override-redirect windows other than its tray icons, such as
// menus and tooltips (Qt types them all as normal windows).
std::vector<WindowId> popupWindows(XSession &x, const Process &program);

// Waits until the program shows exactly one desktop window, of the main window's
// size, and returns it; throws with the session's logs if it does not, or if the
// program ends.
WindowId waitForMainWindow(XSession &x, Process &program, Duration timeout = 15s);

// Waits for a desktop window of the program whose _NET_WM_NAME is exactly title;
// throws as waitForMainWindow does.
WindowId waitForWindowTitled(XSession &x, Process &program, const QString &title,
                             Duration timeout = 10s);

// How a test's message shows a text that may be missing.
std::string shown(const std::optional<QString> &text);

// Waits for the clipboard, as another client reads it, to hold exactly `expected`.
::testing::AssertionResult clipboardBecomes(XSession &x, const QString &expected);

// Presses keys in the window until the clipboard holds `expected`; a fresh text is put there
// first, so that a copy of what the clipboard held already shows too.
::testing::AssertionResult keysCopy(XSession &x, WindowId window, const QStringList &keys,
                                    const QString &expected);

// The target of a symbolic link such as /proc/PID/exe; empty when there is none.
QString linkTarget(const QString &link);

// Live keepers of this session. They leave the process groups the session ends, so they are
// found by their executable and their XDG_RUNTIME_DIR; an ended one that nobody reaped has
// no executable link any more.
std::vector<pid_t> keepers(const XSession &x);
// True once one keeper is left and it is the child that serves in a session of its own: the
// one that was started has handed the text over and gone, so what is read now stays.
bool keeperServesAlone(const XSession &x);

// Prints the session's logs after a failed test, and ends the keepers it left.
void endSession(const XSession *x, bool failed);

// _NET_WM_STATE of a window as a test's message shows it, and whether it holds state.
std::string statesText(XSession &x, WindowId window);
bool hasState(XSession &x, WindowId window, const QString &state);

// A test with a private session of its own, whose logs it prints when it fails.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { x = std::make_unique<XSession>(); }
    void TearDown() override;

    // Starts zib and waits for its main window.
    void launch();

    std::unique_ptr<XSession> x;
    Process *zib = nullptr;
    WindowId window = 0;
};

} // namespace zib::e2e
