#pragma once

// The notification-area icon and the hook that hands its events to the window while the
// program is in the tray. Module-level state, empty at start and alive for the whole process.

#include "platform/desktop.h"

#include <QString>

#include <functional>

class QWidget;

namespace zib::SysTray {

// The longest tooltip the icon carries.
inline constexpr int kTipLength = 63;

// The tooltip for a title: the title, cut to kTipLength characters.
QString toolTipOf(const QString &title);

extern platform::TrayIcon TrayIconData;   // the last icon added; kept after its removal
extern qint16 IsHooked;                   // -1 while TrayWindowProc is in place, else 0
extern QWidget *HookedWnd;                // the window the hook stands for
extern platform::TrayHandler PrevWndProc; // what handled the icon's events before the hook

void AddTrayIcon(platform::Desktop &desktop, QWidget *window, qint64 identifier, const QIcon &icon,
                 const QString &title);
void RemoveTrayIcon(platform::Desktop &desktop);
void HookWindow(platform::Desktop &desktop, QWidget *window);
void UnhookWindow(platform::Desktop &desktop);
// A right press opens the menu (-1); every other event goes on to PrevWndProc.
int TrayWindowProc(platform::Desktop &desktop, platform::TrayEvent event);

// The main window's SysTrayMouseEventHandler, which TrayWindowProc calls.
void setMouseEventHandler(std::function<void()> handler);

} // namespace zib::SysTray
