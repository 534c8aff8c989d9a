#include "tray/systray.h"

#include "platform/win32.h"
#include "platform/wndproc.h"

#include <exception>

namespace SysTray {

NotifyIconData TrayIconData;
qint16 IsHooked = 0;
platform::Handle HookedWnd = 0;
qint32 PrevWndProc = 0;

namespace {

std::function<void()> g_mouseEventHandler;

// The module's error trap: a step that fails reports its error in a plain message box and
// the procedure goes on with its next step. Returns whether the step completed.
template <typename Step> bool trapped(Step &&step) {
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        platform::win32().MsgBox(QString::fromLocal8Bit(error.what()), 0, QString());
        return false;
    }
}

void putLong(NarrowRecord &bytes, int offset, qint32 value) {
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i)
        bytes[size_t(offset + i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

qint32 getLong(const NarrowRecord &bytes, int offset) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(bytes[size_t(offset + i)]) << (8 * i);
    return qint32(v);
}

constexpr int kTipOffset = 24;

// Shell_NotifyIconA through a narrow copy of the record, taken back afterwards.
void notify(quint32 message) {
    NarrowRecord bytes = toNarrow(TrayIconData);
    platform::win32().Shell_NotifyIconA(message, bytes);
    fromNarrow(bytes, TrayIconData);
}

} // namespace

NarrowRecord toNarrow(const NotifyIconData &record) {
    NarrowRecord bytes{};
    putLong(bytes, 0, record.cbSize);
    putLong(bytes, 4, record.hWnd);
    putLong(bytes, 8, record.uID);
    putLong(bytes, 12, record.uFlags);
    putLong(bytes, 16, record.uCallbackMessage);
    putLong(bytes, 20, record.hIcon);
    // One byte a character; what the narrow code page cannot hold becomes '?'.
    const QByteArray tip = record.szTip.left(kTipLength).toLatin1();
    for (int i = 0; i < tip.size(); ++i)
        bytes[size_t(kTipOffset + i)] = static_cast<unsigned char>(tip[i]);
    return bytes;
}

void fromNarrow(const NarrowRecord &bytes, NotifyIconData &record) {
    record.cbSize = getLong(bytes, 0);
    record.hWnd = getLong(bytes, 4);
    record.uID = getLong(bytes, 8);
    record.uFlags = getLong(bytes, 12);
    record.uCallbackMessage = getLong(bytes, 16);
    record.hIcon = getLong(bytes, 20);
    QByteArray tip(kTipLength, '\0');
    for (int i = 0; i < kTipLength; ++i)
        tip[i] = char(bytes[size_t(kTipOffset + i)]);
    record.szTip = QString::fromLatin1(tip);
}

QString tipField(const QString &title) {
    QString field = title + QChar(0);
    if (field.size() > kTipLength)
        field.truncate(kTipLength);
    return field.leftJustified(kTipLength, QLatin1Char(' '));
}

void AddTrayIcon(platform::Handle hWnd, qint32 uID, platform::Handle hIcon, const QString &title) {
    trapped([&] {
        TrayIconData.hWnd = hWnd;
        TrayIconData.uID = uID;
        TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        TrayIconData.uCallbackMessage = qint32(kCallbackMessage);
        TrayIconData.hIcon = hIcon;
    });
    trapped([&] { TrayIconData.szTip = tipField(title); });
    trapped([&] { TrayIconData.cbSize = kRecordSize; });
    trapped([&] { notify(NIM_ADD); });
}

void RemoveTrayIcon() {
    trapped([&] { notify(NIM_DELETE); });
}

void HookWindow(platform::Handle hWnd) {
    if (IsHooked != 0)
        return;  // never overwrite the saved procedure with our own
    HookedWnd = hWnd;
    trapped([&] {
        PrevWndProc =
            platform::win32().SetWindowLongA(hWnd, platform::GWL_WNDPROC, platform::procToken(&TrayWindowProc));
    });
    IsHooked = -1;
}

void UnhookWindow() {
    if (IsHooked != -1)
        return;
    trapped([&] { platform::win32().SetWindowLongA(HookedWnd, platform::GWL_WNDPROC, PrevWndProc); });
    IsHooked = 0;
}

qint32 TrayWindowProc(platform::Handle hwnd, quint32 uMsg, qint32 wParam, qint32 lParam) {
    if (IsHooked != -1)
        return 0;
    if (uMsg == kCallbackMessage && lParam == kRightButtonDown) {
        trapped([&] {
            if (g_mouseEventHandler)
                g_mouseEventHandler();
        });
        return -1;
    }
    qint32 result = 0;
    trapped([&] {
        result = platform::win32().CallWindowProcA(PrevWndProc, hwnd, uMsg, wParam, lParam);
    });
    return result;
}

void setMouseEventHandler(std::function<void()> handler) {
    g_mouseEventHandler = std::move(handler);
}

} // namespace SysTray
