#pragma once

// What the X11 desktop needs beyond Qt's own window flags: the window manager's states, what
// it supports, and who owns CLIPBOARD. Every call is a no-op where there is no X11
// connection (native Wayland, Qt's offscreen platform), so callers need no #ifdef.

#include <QtGlobal>

#include <initializer_list>
#include <optional>

class QWidget;
class QWindow;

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

// Whether the left button is held now, asked of the server itself: Qt knows only the events
// it has read, and a quick click's release may be waiting behind its press. True where there
// is no X11 connection.
bool leftButtonHeld();

// Tells the window manager to drop the move it was asked for (_NET_WM_MOVERESIZE_CANCEL),
// for a release that reached the window before the window manager took the pointer.
void cancelMove(QWindow *window);

// True unless the program runs on X11 with no window manager (no valid
// _NET_SUPPORTING_WM_CHECK on the root): then nothing can iconify a window or list it.
bool windowManagerRuns();

// On X11, true when a window manager runs and lists `atom` in _NET_SUPPORTED on the root;
// elsewhere (no X11 connection), `elsewhere`.
bool windowManagerSupports(const char *atom, bool elsewhere);

// The window _NET_ACTIVE_WINDOW names on the root, unless this program made it: the window the
// user types in. 0 where none is named, or there is no X11 connection.
quint32 activeOtherWindow();

// Asks the window manager to give a window the keyboard focus, as a pager does for the user
// (a focus-stealing rule passes such a request). False where there is no X11 connection.
bool requestActivation(quint32 window);

// Whether the X server gives the keyboard focus to a window this program made; nullopt where
// there is no X11 connection.
std::optional<bool> ownsKeyboardFocus();

// The window of this program that owns CLIPBOARD, asked of the server itself: Qt learns of a
// loss only once its event loop has run. 0 when another client owns it, none does, or there
// is no X11 connection.
quint32 ownClipboardWindow();

} // namespace zib::platform::x11
