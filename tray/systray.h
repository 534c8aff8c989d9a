#pragma once

// The notification-area icon and the window-procedure hook that receives its callback.
// Module-level state, zero at start and alive for the whole process.

#include "platform/handles.h"
#include "platform/shell.h"

#include <QString>

#include <functional>

namespace SysTray {

inline constexpr quint32 kCallbackMessage = 517;  // the number of WM_RBUTTONUP
inline constexpr qint32 kRightButtonDown = 516;    // WM_RBUTTONDOWN, as the icon reports it
inline constexpr quint32 NIM_ADD = 0;
inline constexpr quint32 NIM_DELETE = 2;
inline constexpr qint32 NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4;
inline constexpr int kTipLength = 64;
inline constexpr int kRecordSize = 88;

// The shell's notification record, kept with the tooltip as the program's own text.
struct NotifyIconData {
    qint32 cbSize = 0;
    platform::Handle hWnd = 0;
    qint32 uID = 0;
    qint32 uFlags = 0;
    qint32 uCallbackMessage = 0;
    platform::Handle hIcon = 0;
    QString szTip = QString(kTipLength, QChar(0));
};

// The record as the shell reads it: 88 bytes, little-endian, the tooltip one byte a character.
using NarrowRecord = platform::NotifyIconRecord;
NarrowRecord toNarrow(const NotifyIconData &record);
void fromNarrow(const NarrowRecord &bytes, NotifyIconData &record);

// The tooltip field: the title, one NUL, blanks to 64 characters, cut at 64.
QString tipField(const QString &title);

extern NotifyIconData TrayIconData;
extern qint16 IsHooked;               // -1 while TrayWindowProc is installed, else 0
extern platform::Handle HookedWnd;
extern qint32 PrevWndProc;

void AddTrayIcon(platform::Handle hWnd, qint32 uID, platform::Handle hIcon, const QString &title);
void RemoveTrayIcon();
void HookWindow(platform::Handle hWnd);
void UnhookWindow();
qint32 TrayWindowProc(platform::Handle hwnd, quint32 uMsg, qint32 wParam, qint32 lParam);

// The main window's SysTrayMouseEventHandler, which TrayWindowProc calls.
void setMouseEventHandler(std::function<void()> handler);

} // namespace SysTray
