#pragma once

// Window procedures: every message the layer delivers to a window goes through the window's
// current procedure. A window starts with its own procedure, which does what the system's
// default procedure would; replacing it hands back the previous one as a 32-bit token.

#include "platform/handles.h"

namespace platform {

using WndProc = qint32 (*)(Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam);

inline constexpr quint32 WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr qint32 HTCAPTION = 2;

qint32 procToken(WndProc proc);      // a procedure's address as a token, never 0
WndProc procOfToken(qint32 token);   // nullptr for a token no procedure has

// The current procedure of a window; a window never given one has its own.
qint32 windowProc(Handle hwnd);
// Installs a procedure and returns the one it replaced; 0 and nothing changed for a token
// that names no procedure. Throws RuntimeError for a handle that names no window.
qint32 replaceWindowProc(Handle hwnd, qint32 token);

// Hands a message to the window's current procedure and returns its result.
qint32 deliverMessage(Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam);
// Hands a message to a given procedure; 0 when the token names none.
qint32 callProc(qint32 token, Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam);

// The window's own procedure: WM_NCLBUTTONDOWN on the caption starts a move of the window.
qint32 ownWindowProc(Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam);

} // namespace platform
