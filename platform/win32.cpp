#include "platform/win32.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/wndproc.h"
#include "platform/x11.h"
#include "platform/surface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>


namespace platform {

namespace {

Win32 *g_current = nullptr;

// QWidget::setWindowFlags would hide a shown window, and on X11 a change of the flag on the
// QWindow makes Qt build a new native window at the next show, which loses the states the
// program set. So the widget keeps the flag for itself and X11 gets the state directly.
void setStaysOnTop(QWidget *window, bool on) {
    window->overrideWindowFlags(window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    if (x11::setAbove(window, on))
        return;
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

} // namespace

Handle QtWin32::CreateSolidBrush(ColorRef color) {
    const Handle brush = m_nextBrush++;
    m_brushes.insert(brush, color & 0x00FFFFFFu);
    return brush;
}

qint32 QtWin32::FillRect(Handle hdc, const Rect &rect, Handle brush) {
    Surface *surface = surfaceOfDC(hdc);
    const auto found = m_brushes.constFind(brush);
    if (!surface || found == m_brushes.cend())
        return 0;
    QImage &image = surface->image();
    const qint32 left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const qint32 right = std::min(rect.right, qint32(image.width()));
    const qint32 bottom = std::min(rect.bottom, qint32(image.height()));
    if (left < right && top < bottom) {
        QPainter painter(&image);
        painter.fillRect(QRect(left, top, right - left, bottom - top), toQColor(*found));
    }
    return 1;
}

qint32 QtWin32::DeleteObject(Handle object) {
    return m_brushes.remove(object) ? 1 : 0;
}

qint32 QtWin32::SetWindowPos(Handle hWnd, Handle insertAfter, qint32 x, qint32 y, qint32 cx,
                             qint32 cy, quint32 flags) {
    auto *window = objectOf<QWidget>(hWnd);
    if (!window || !window->isWindow())
        throw RuntimeError(QStringLiteral("Invalid window handle"));
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        setStaysOnTop(window, insertAfter == HWND_TOPMOST);
    if (!(flags & SWP_NOMOVE))
        window->move(x, y);
    if (!(flags & SWP_NOSIZE))
        window->resize(cx, cy);
    return 1;
}

qint32 QtWin32::SetWindowLongA(Handle hWnd, qint32 index, qint32 newLong) {
    if (!objectOf<Form>(hWnd))
        throw RuntimeError(QStringLiteral("Invalid window handle"));
    return index == GWL_WNDPROC ? replaceWindowProc(hWnd, newLong) : 0;
}

qint32 QtWin32::CallWindowProcA(qint32 proc, Handle hWnd, quint32 msg, qint32 wParam,
                                qint32 lParam) {
    return callProc(proc, hWnd, msg, wParam, lParam);
}

qint32 QtWin32::SendMessageA(Handle hWnd, quint32 msg, qint32 wParam, qint32 lParam) {
    return deliverMessage(hWnd, msg, wParam, lParam);
}

qint32 QtWin32::ReleaseCapture() {
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    return 1;
}

qint32 QtWin32::SetForegroundWindow(Handle hWnd) {
    auto *window = objectOf<QWidget>(hWnd);
    if (!window || !window->isVisible())
        return 0;
    window->raise();
    window->activateWindow();
    return 1;
}

qint32 QtWin32::Shell_NotifyIconA(quint32 message, NotifyIconRecord &record) {
    return notifyIcon(message, record) ? 1 : 0;
}

qint32 QtWin32::MsgBox(const QString &prompt, qint32 buttons, const QString &title) {
    return showMessageBox(prompt, buttons, title);
}

void QtWin32::End() { EndProgram(); }

QtWin32 &qtWin32() {
    static QtWin32 instance;
    return instance;
}

Win32 &win32() {
    return g_current ? *g_current : qtWin32();
}

ScopedWin32::ScopedWin32(Win32 &replacement) : m_previous(g_current) {
    g_current = &replacement;
}

ScopedWin32::~ScopedWin32() {
    g_current = m_previous;
}

} // namespace platform
