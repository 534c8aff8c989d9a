#pragma once

// The operating-system calls the program's modules make, by their Windows names, argument
// order and 32-bit results. Modules reach them through win32(), so a test can put a
// recording fake in place of the Qt implementation.

#include "platform/basics.h"
#include "platform/handles.h"
#include "platform/shell.h"

#include <QHash>

namespace platform {

// A rectangle in pixels; filling covers columns left..right-1 and rows top..bottom-1.
struct Rect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
};

inline constexpr Handle HWND_TOPMOST = -1;
inline constexpr Handle HWND_NOTOPMOST = -2;
inline constexpr quint32 SWP_NOSIZE = 0x0001;
inline constexpr quint32 SWP_NOMOVE = 0x0002;
inline constexpr quint32 SWP_NOZORDER = 0x0004;

class Win32 {
public:
    virtual ~Win32() = default;

    // Makes a brush of one solid colour; returns its handle, 0 when none can be made.
    virtual Handle CreateSolidBrush(ColorRef color) = 0;
    // Fills a rectangle of a device context with a brush; nonzero, or 0 for an unknown handle.
    virtual qint32 FillRect(Handle hdc, const Rect &rect, Handle brush) = 0;
    // Frees a brush; nonzero, or 0 when the handle names no live brush.
    virtual qint32 DeleteObject(Handle object) = 0;
    // Puts a window above all others (HWND_TOPMOST), back among them (HWND_NOTOPMOST), and
    // moves and sizes it unless the flags say not to; nonzero. Throws RuntimeError for a
    // handle that names no window.
    virtual qint32 SetWindowPos(Handle hWnd, Handle insertAfter, qint32 x, qint32 y, qint32 cx,
                                qint32 cy, quint32 flags) = 0;
    // With GWL_WNDPROC (-4): installs a window procedure and returns the replaced one's token;
    // 0 for another index or an unknown procedure. Throws RuntimeError for an unknown window.
    virtual qint32 SetWindowLongA(Handle hWnd, qint32 index, qint32 newLong) = 0;
    // Hands a message to a saved procedure and returns its result; 0 for an unknown token.
    virtual qint32 CallWindowProcA(qint32 proc, Handle hWnd, quint32 msg, qint32 wParam,
                                   qint32 lParam) = 0;
    // Hands a message to the window's current procedure and returns its result.
    virtual qint32 SendMessageA(Handle hWnd, quint32 msg, qint32 wParam, qint32 lParam) = 0;
    // Gives up the mouse capture the program holds; nonzero.
    virtual qint32 ReleaseCapture() = 0;
    // Raises and activates a window; nonzero, 0 for an unknown or hidden window.
    virtual qint32 SetForegroundWindow(Handle hWnd) = 0;
    // Adds (NIM_ADD 0) or deletes (NIM_DELETE 2) a notification icon from the 88-byte narrow
    // record; nonzero, or 0 for a duplicate add, a delete of nothing or an unknown window.
    virtual qint32 Shell_NotifyIconA(quint32 message, NotifyIconRecord &record) = 0;

    // The toolkit's message box: one OK button, the information icon for buttons 64, the
    // application's title when `title` is empty; returns once it is closed.
    virtual qint32 MsgBox(const QString &prompt, qint32 buttons, const QString &title) = 0;
    // The toolkit's End: ends the process at once.
    virtual void End() = 0;
};

inline constexpr qint32 GWL_WNDPROC = -4;

// The calls as Qt makes them: brushes are tokens, a device context names a surface's kept
// image, and the top-most state changes in place.
class QtWin32 : public Win32 {
public:
    Handle CreateSolidBrush(ColorRef color) override;
    qint32 FillRect(Handle hdc, const Rect &rect, Handle brush) override;
    qint32 DeleteObject(Handle object) override;
    qint32 SetWindowPos(Handle hWnd, Handle insertAfter, qint32 x, qint32 y, qint32 cx, qint32 cy,
                        quint32 flags) override;
    qint32 SetWindowLongA(Handle hWnd, qint32 index, qint32 newLong) override;
    qint32 CallWindowProcA(qint32 proc, Handle hWnd, quint32 msg, qint32 wParam,
                           qint32 lParam) override;
    qint32 SendMessageA(Handle hWnd, quint32 msg, qint32 wParam, qint32 lParam) override;
    qint32 ReleaseCapture() override;
    qint32 SetForegroundWindow(Handle hWnd) override;
    qint32 Shell_NotifyIconA(quint32 message, NotifyIconRecord &record) override;
    qint32 MsgBox(const QString &prompt, qint32 buttons, const QString &title) override;
    void End() override;

    int liveBrushes() const { return int(m_brushes.size()); }

private:
    QHash<Handle, ColorRef> m_brushes;
    Handle m_nextBrush = 0x20001;
};

// The implementation in use: the process's QtWin32 unless a ScopedWin32 has put another in.
Win32 &win32();
QtWin32 &qtWin32();

// Puts an implementation in place for its own lifetime, then the previous one back.
class ScopedWin32 {
public:
    explicit ScopedWin32(Win32 &replacement);
    ~ScopedWin32();
    ScopedWin32(const ScopedWin32 &) = delete;
    ScopedWin32 &operator=(const ScopedWin32 &) = delete;

private:
    Win32 *m_previous;
};

} // namespace platform
