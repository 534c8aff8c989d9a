#pragma once

// The desktop as the program reaches it: its window, the tray icon, the message box, the
// clock and the end of the process. One implementation speaks to Qt (qtdesktop.h); the tests
// pass a recording fake.

#include "platform/announcer.h"
#include "platform/insertion.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <chrono>
#include <functional>

class QMenu;
class QObject;
class QWidget;

namespace zib::platform {

// The program's tray icon: the window it stands for, the picture and the tooltip.
struct TrayIcon {
    QWidget *window = nullptr;
    QIcon icon;
    QString toolTip;
};

enum class MessageIcon { None, Information };

// A window of another program as the desktop names it (an X11 window); 0 is none.
using OtherWindow = quint64;

// The system clipboard, written and never read.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void setText(const QString &text) = 0; // puts plain text in the default format
    // Puts the picture alone, as image/png: no text is offered with it.
    virtual void setImage(const QImage &picture) = 0;
};

// Monotonic time and single-shot timers on it; tests pass a clock they drive.
class Clock {
public:
    virtual ~Clock() = default;
    // Time since a fixed moment; never goes back, whatever the time of day does.
    virtual std::chrono::milliseconds now() const = 0;
    // Calls `due` from the event loop once `delay` has passed, unless `receiver` is gone by
    // then.
    virtual void callAfter(std::chrono::milliseconds delay, QObject *receiver,
                           std::function<void()> due) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Shows the window: centred on the primary screen the first time, where it was after,
    // kept out of the taskbar and the pager, focused.
    virtual void showWindow(QWidget &window) = 0;
    // Hides the window; where no tray can show its icon but the window manager can iconify,
    // iconifies it instead, so that the desktop can still bring it back (see
    // onRestoredByDesktop). Elsewhere the window is withdrawn: the program brings it back.
    virtual void hideWindow(QWidget &window) = 0;
    // Keeps the window above the others, or not, where it stands and at its size.
    virtual void setPinned(QWidget &window, bool on) = 0;
    // The window manager's interactive move from the pointer, or the program's own where none
    // is, until the button is released.
    virtual void startMove(QWidget &window) = 0;
    // Raises the window and gives it the keyboard focus.
    virtual void activate(QWidget &window) = 0;
    // False on desktops that let no program keep its window above the others: native
    // Wayland, and X11 where no window manager lists _NET_WM_STATE_ABOVE as supported (sway's
    // XWayland, no window manager at all).
    virtual bool canPinWindows() const = 0;
    // False where neither a tray shows the window's icon nor a window manager can iconify the
    // window: a window hidden there has no way back but the program's own. A window manager
    // iconifies where it lists _NET_WM_ACTION_MINIMIZE as supported; native Wayland gives
    // no way to know, so there only a tray counts.
    virtual bool canBringBack() const = 0;
    // True where a tray shows icons now, so that a window may start hidden behind its icon.
    virtual bool trayShowsIcons() const = 0;
    // Runs `command` when the desktop brings back a window that hideWindow iconified.
    virtual void onRestoredByDesktop(QWidget &window, std::function<void()> command) = 0;

    // Where an insertion into another program's window reaches (platform/insertion.h).
    virtual InsertionReach insertionReach() const = 0;
    // Lets the window take the keyboard focus, or keeps the focus where the user types:
    // while kept away, showWindow and activate raise the window without focusing it.
    virtual void setTakesFocus(QWidget &window, bool on) = 0;
    // The window of another program that has the keyboard focus now (_NET_ACTIVE_WINDOW on
    // X11): where the focus goes back after a pick by keys. 0 where this program's window
    // has it, none does, or the desktop does not say (native Wayland).
    virtual OtherWindow focusedOtherWindow() const = 0;
    // True where the desktop gives another program's window the focus when asked: X11 with
    // a window manager that lists _NET_ACTIVE_WINDOW. Under a Wayland compositor the
    // compositor decides (sway's leaves the focus where it is).
    virtual bool canReturnFocus() const = 0;
    // Gives `window` the keyboard focus back (0: leaves it to the desktop, as on Wayland),
    // then calls `then` from the event loop once no window of this program has the focus, or
    // after a few seconds where one keeps it.
    virtual void returnFocus(OtherWindow window, std::function<void()> then) = 0;
    // Puts the text into the window that has the focus when its turn comes, after the
    // insertions asked for before it, unless that window is this program's. False when
    // nothing can be sent at all; a text that did not arrive is reported on stderr.
    virtual bool insertIntoFocusedWindow(const QString &text) = 0;

    // The menu every kind of tray shows for the icon.
    virtual void setTrayMenu(QMenu *menu) = 0;
    // Shows the icon; false, changing nothing, when it is shown already or names no window.
    virtual bool addTrayIcon(const TrayIcon &icon) = 0;
    // Takes the icon away; false when none is shown.
    virtual bool removeTrayIcon() = 0;
    // Every right press on the tray icon reaches `handler` from now on; the other presses
    // do nothing.
    virtual void onTrayRightPress(std::function<void()> handler) = 0;
    // Pops the menu up at the pointer, unless the tray shows it already; returns at once.
    virtual void popUpMenu(QMenu &menu) = 0;

    // A modal message box with one OK button; an empty title is the application's, "ZIB".
    // Returns once it is closed.
    virtual void messageBox(const QString &text, MessageIcon icon, const QString &title) = 0;

    // What tells a screen reader of a change that it does not see for itself.
    virtual Announcer &announcer() = 0;

    virtual Clock &clock() = 0;
    // The clipboard; what it was last given is handed on when the program ends.
    virtual IClipboard &clipboard() = 0;

    // Leaves the event loop: the program ends once control is back in it, its destructors
    // run and the clipboard is handed on after it.
    virtual void endProgram() = 0;
};

} // namespace zib::platform
