#pragma once

// Putting a copied text into the window the user types in: where that can reach, a window
// that leaves the keyboard focus where it is, and the paste keys pressed through paste/.

#include "platform/session.h"

class QString;
class QWidget;

namespace zib::platform {

// Every window on X11; under a Wayland compositor, XWayland's windows only; nothing on
// native Wayland, where only the compositor can type into another program's window.
enum class InsertionReach { Everywhere, X11WindowsOnly, Nowhere };

InsertionReach insertionReach(SessionKind session);

// Whether the window may take the keyboard focus. Off, the window manager keeps the focus
// where it is when the window is clicked or dragged (on X11 the window asks for no input,
// as an on-screen keyboard does), and the program itself never activates it.
void setTakesFocus(QWidget &window, bool on);
bool takesFocus(const QWidget &window);

// Presses the paste keys of the window that has the focus, unless it is one of this
// program's; text is what the clipboard holds. False, with the reason on stderr for
// failures, when nothing was sent.
bool insertIntoFocusedWindow(const QString &text);

} // namespace zib::platform
