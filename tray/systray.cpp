#include "tray/systray.h"

#include <exception>

namespace zib::SysTray {

platform::TrayIcon TrayIconData;
qint16 IsHooked = 0;
QWidget *HookedWnd = nullptr;
platform::TrayHandler PrevWndProc;

namespace {

std::function<void()> g_mouseEventHandler;

// The module's error trap: a step that fails reports its error in a plain message box and
// the procedure goes on with its next step.
template <typename Step> void trapped(platform::Desktop &desktop, Step &&step) {
    try {
        step();
    } catch (const std::exception &error) {
        desktop.messageBox(QString::fromLocal8Bit(error.what()), platform::MessageIcon::None,
                           QString());
    }
}

} // namespace

QString toolTipOf(const QString &title) {
    return title.left(kTipLength);
}

void AddTrayIcon(platform::Desktop &desktop, QWidget *window, qint64 identifier, const QIcon &icon,
                 const QString &title) {
    trapped(desktop, [&] {
        TrayIconData.window = window;
        TrayIconData.identifier = identifier;
        TrayIconData.icon = icon;
    });
    trapped(desktop, [&] { TrayIconData.toolTip = toolTipOf(title); });
    // A second add for the same window and identifier is refused without a word.
    trapped(desktop, [&] { desktop.addTrayIcon(TrayIconData); });
}

void RemoveTrayIcon(platform::Desktop &desktop) {
    trapped(desktop, [&] { desktop.removeTrayIcon(TrayIconData); });
}

void HookWindow(platform::Desktop &desktop, QWidget *window) {
    if (IsHooked != 0)
        return; // never overwrite the saved handler with our own
    HookedWnd = window;
    trapped(desktop, [&] {
        PrevWndProc = desktop.setTrayHandler(
            [&desktop](platform::TrayEvent event) { return TrayWindowProc(desktop, event); });
    });
    IsHooked = -1;
}

void UnhookWindow(platform::Desktop &desktop) {
    if (IsHooked != -1)
        return;
    trapped(desktop, [&] { desktop.setTrayHandler(PrevWndProc); });
    IsHooked = 0;
}

int TrayWindowProc(platform::Desktop &desktop, platform::TrayEvent event) {
    if (IsHooked != -1)
        return 0;
    if (event == platform::TrayEvent::RightPress) {
        trapped(desktop, [&] {
            if (g_mouseEventHandler)
                g_mouseEventHandler();
        });
        return -1;
    }
    int result = 0;
    trapped(desktop, [&] {
        if (PrevWndProc)
            result = PrevWndProc(event);
    });
    return result;
}

void setMouseEventHandler(std::function<void()> handler) {
    g_mouseEventHandler = std::move(handler);
}

} // namespace zib::SysTray
