/*
 * Reaches the X server over the connection Qt already holds. Changes go out as client messages to
 * the root window, where the window manager listens, except that an unmapped window has its state
 * property edited directly. Questions about focus, pointer, clipboard owner and root properties
 * are put to the server and wait for its answer. No state is kept between calls: connection and
 * atoms are looked up anew, and without a connection the functions return a fallback or do
 * nothing. A client message is only a request, so sending it does not tell whether the window
 * manager obeyed.
 */
#include "platform/x11/windowmanager.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#if ZIB_HAVE_XCB
#include "xcbutil/xcb.h"
#endif

namespace zib::platform::x11 {

#if ZIB_HAVE_XCB
namespace {

// Null before the application object exists and on Qt platforms other than X11. Qt owns the
// connection; it is only borrowed here and must not be closed.
xcb_connection_t *qtConnection() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Every id a client makes carries the base the server gave its connection.
bool madeHere(xcb_connection_t *connection, xcb_window_t window) {
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // With base 0x2400000 and mask 0x1fffff, window 0x2400007 loses its low bits and equals the
    // base, so it is ours; 0x2600007 gives 0x2600000 and is another client's.
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace
#endif

bool setNetWmStates(QWidget *window, std::initializer_list<const char *> states, bool on) {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return false;
    // winId() creates the native window if there is none yet, so the property can be set before
    // the first show.
    const auto xid = xcb_window_t(window->winId());
    const xcb_atom_t property = xcbutil::internAtom(connection, "_NET_WM_STATE");
    const std::vector<xcb_atom_t> atoms = xcbutil::internAtoms(connection, states);

    if (window->isVisible()) {
        // A mapped window: ask the window manager, which owns the property now. The request
        // follows our map request, so the window manager has seen the window by then.
        const auto geometry = xcbutil::own(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xid), nullptr));
        // The geometry is asked only for its root window. Without a reply no message goes out, yet
        // the result stays true: false is kept for a missing connection.
        if (!geometry)
            return true;
        // One message carries up to two states. Three atoms take two messages: the first holds
        // atoms 0 and 1, the second atom 2 and a 0 for no second state.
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
            xcb_send_event(connection, 0, geometry->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&event));
        }
    } else {
        // An unmapped window: edit the property itself, keeping the other states in it.
        std::vector<std::uint32_t> current =
            xcbutil::property32(connection, xid, property, XCB_ATOM_ATOM, 1024);
        // An atom already there is not added twice, and removing an absent one changes nothing.
        // The search is repeated for each atom because push_back and erase invalidate the
        // iterator.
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
    // xcb only queues requests; without the flush they could wait in its buffer until something
    // else sends them.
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
    xcb_connection_t *connection = qtConnection();
    return !connection || xcbutil::runningWindowManager(connection) != XCB_NONE;
#else
    return true;
#endif
}

bool windowManagerSupports(const char *atom, bool elsewhere) {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return elsewhere;
    // Checked before the list is read, since a property on the root can outlast the window manager
    // that wrote it.
    if (xcbutil::runningWindowManager(connection) == XCB_NONE)
        return false;
    const std::vector<xcb_atom_t> names =
        xcbutil::internAtoms(connection, {"_NET_SUPPORTED", atom});
    const std::vector<std::uint32_t> supported = xcbutil::property32(
        connection, xcbutil::rootWindow(connection), names[0], XCB_ATOM_ATOM, 4096);
    // The first test keeps an atom that could not be had from matching a zero in the list.
    return names[1] != XCB_ATOM_NONE &&
           std::find(supported.begin(), supported.end(), names[1]) != supported.end();
#else
    (void)atom;
    return elsewhere;
#endif
}

bool leftButtonHeld() {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return true;
    const auto pointer = xcbutil::own(xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, xcbutil::rootWindow(connection)), nullptr));
    // A failed query counts as held, the same answer as without a connection.
    return !pointer || (pointer->mask & XCB_BUTTON_MASK_1) != 0;
#else
    return true;
#endif
}

void cancelMove(QWindow *window) {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return;
    constexpr std::uint32_t kMoveResizeCancel = 11;
    // The braces zero the whole event, so the root coordinates in data32[0] and [1], which are not
    // set below, go out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = xcbutil::internAtom(connection, "_NET_WM_MOVERESIZE");
    event.data.data32[2] = kMoveResizeCancel;
    event.data.data32[3] = XCB_BUTTON_INDEX_1;
    event.data.data32[4] = 1; // from a normal application
    xcb_send_event(connection, 0, xcbutil::rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
#else
    (void)window;
#endif
}

void keepOutOfTaskbar(QWidget *window) {
    setNetWmStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, true);
}

bool setAbove(QWidget *window, bool on) {
    return setNetWmStates(window, {"_NET_WM_STATE_ABOVE"}, on);
}

quint32 activeOtherWindow() {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return 0;
    const std::vector<std::uint32_t> active = xcbutil::property32(
        connection, xcbutil::rootWindow(connection),
        xcbutil::internAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    // The order matters: front() may be read only once the list is known not to be empty. A window
    // manager may also name window 0 when nothing is active.
    if (active.empty() || active.front() == XCB_NONE || madeHere(connection, active.front()))
        return 0;
    return active.front();
#else
    return 0;
#endif
}

bool requestActivation(quint32 window) {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return false;
    constexpr std::uint32_t kFromPager = 2;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = xcbutil::internAtom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = kFromPager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, xcbutil::rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    // True means that the request was sent, not that the window got the focus.
    return true;
#else
    (void)window;
    return false;
#endif
}

std::optional<bool> ownsKeyboardFocus() {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return std::nullopt;
    const auto focus = xcbutil::own(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // The focus values 0 (none) and 1 (pointer root) are not windows, so only larger ones are
    // compared with our ids. A failed reply gives false, not nullopt.
    return focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT &&
           madeHere(connection, focus->focus);
#else
    return std::nullopt;
#endif
}

quint32 ownClipboardWindow() {
#if ZIB_HAVE_XCB
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return 0;
    const xcb_atom_t clipboard = xcbutil::internAtom(connection, "CLIPBOARD", true);
    if (clipboard == XCB_ATOM_NONE)
        return 0;
    const auto reply = xcbutil::own(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr));
    // A failed reply is treated like a selection without an owner.
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    if (owner == XCB_NONE || !madeHere(connection, owner))
        return 0;
    return owner;
#else
    return 0;
#endif
}

} // namespace zib::platform::x11
