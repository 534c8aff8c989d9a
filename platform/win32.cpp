#include "platform/win32.h"

#include "platform/errors.h"
#include "platform/surface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#if ZIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

Win32 *g_current = nullptr;

#if ZIB_HAVE_XCB
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

// Asks the window manager to add or remove _NET_WM_STATE_ABOVE on a mapped window: the
// EWMH way to change a state while the window stays where it is.
void requestAboveState(QWidget *window, bool above) {
#if ZIB_HAVE_XCB
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto xid = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xid), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xid;
    event.type = internAtom(connection, "_NET_WM_STATE");
    event.data.data32[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.data.data32[1] = internAtom(connection, "_NET_WM_STATE_ABOVE");
    event.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
#else
    (void)window;
    (void)above;
#endif
}

// QWidget::setWindowFlags would hide a shown window; the flag is changed on the QWindow
// instead (kept for the next map), and on the widget without telling the window system.
void setStaysOnTop(QWidget *window, bool on) {
    window->overrideWindowFlags(window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    QWindow *handle = window->windowHandle();
    if (!handle)
        return; // the flag goes to the native window when it is made
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    if (window->isVisible())
        requestAboveState(window, on);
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
