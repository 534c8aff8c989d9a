#include "platform/x11.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#if ZIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace zib::platform::x11 {

#if ZIB_HAVE_XCB
static xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

bool setNetWmStates(QWidget *window, std::initializer_list<const char *> states, bool on) {
#if ZIB_HAVE_XCB
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const auto xid = xcb_window_t(window->winId());
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    for (const char *state : states)
        atoms.push_back(internAtom(connection, state));

    if (window->isVisible()) {
        // A mapped window: ask the window manager, which owns the property now. The request
        // follows our map request, so the window manager has seen the window by then.
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xid), nullptr);
        if (!geometry)
            return true;
        const xcb_window_t root = geometry->root;
        std::free(geometry);
        for (size_t i = 0; i < atoms.size(); i += 2) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = xid;
            event.type = property;
            event.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
            event.data.data32[1] = atoms[i];
            event.data.data32[2] = i + 1 < atoms.size() ? atoms[i + 1] : 0;
            event.data.data32[3] = 1; // from a normal application
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&event));
        }
    } else {
        // An unmapped window: edit the property itself, keeping the other states in it.
        std::vector<xcb_atom_t> current;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, xid, property, XCB_ATOM_ATOM, 0, 1024),
            nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            current.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        for (xcb_atom_t atom : atoms) {
            const auto found = std::find(current.begin(), current.end(), atom);
            if (on && found == current.end())
                current.push_back(atom);
            else if (!on && found != current.end())
                current.erase(found);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, property, XCB_ATOM_ATOM, 32,
                            uint32_t(current.size()), current.data());
    }
    xcb_flush(connection);
    return true;
#else
    (void)window;
    (void)states;
    (void)on;
    return false;
#endif
}

bool windowManagerRuns() {
#if ZIB_HAVE_XCB
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    // The window the root names must name itself, or it is left over from a window manager
    // that has gone.
    const auto named = [&](xcb_window_t window) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t value = XCB_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    };
    const xcb_window_t child = named(root);
    return child != XCB_NONE && named(child) == child;
#else
    return true;
#endif
}

bool windowManagerSupports(const char *atom, bool elsewhere) {
#if ZIB_HAVE_XCB
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return elsewhere;
    if (!windowManagerRuns())
        return false;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t supported = internAtom(connection, "_NET_SUPPORTED");
    const xcb_atom_t wanted = internAtom(connection, atom);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        found = wanted != XCB_ATOM_NONE && std::find(atoms, atoms + n, wanted) != atoms + n;
    }
    std::free(reply);
    return found;
#else
    (void)atom;
    return elsewhere;
#endif
}

void keepOutOfTaskbar(QWidget *window) {
    setNetWmStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, true);
}

bool setAbove(QWidget *window, bool on) {
    return setNetWmStates(window, {"_NET_WM_STATE_ABOVE"}, on);
}

void preferX11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool displayReachable(QString *why) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true; // offscreen, wayland, ...: Qt reports those itself
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
        if (platform.isEmpty() && !wayland.isEmpty()) {
            // Qt would end with its advice to reinstall the program.
            const QString socket =
                QDir::isAbsolutePath(wayland)
                    ? wayland
                    : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + wayland;
            if (QFileInfo(socket).exists())
                return true;
            *why = QStringLiteral("cannot reach the Wayland display %1").arg(wayland);
            return false;
        }
        *why = QStringLiteral("no display: DISPLAY is not set");
        return false;
    }
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!ok)
        *why = QStringLiteral("cannot open display %1").arg(QString::fromLocal8Bit(display));
    return ok;
#else
    return true;
#endif
}

} // namespace zib::platform::x11
