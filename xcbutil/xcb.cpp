#include "xcbutil/xcb.h"

#include <cstring>

namespace zib::xcbutil {

std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection,
                                    std::initializer_list<const char *> names, bool onlyIfExists) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char *name : names)
        cookies.push_back(
            xcb_intern_atom(connection, onlyIfExists, std::uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const auto reply = own(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists) {
    return internAtoms(connection, {name}, onlyIfExists).front();
}

xcb_window_t rootWindow(xcb_connection_t *connection) {
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_NONE);
}

std::vector<std::uint32_t> property32(xcb_connection_t *connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type,
                                      std::uint32_t maxItems) {
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxItems),
        nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *items = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t windowProperty(xcb_connection_t *connection, xcb_window_t window,
                            xcb_atom_t property) {
    const std::vector<std::uint32_t> value =
        property32(connection, window, property, XCB_ATOM_WINDOW, 1);
    return value.size() == 1 ? xcb_window_t(value.front()) : xcb_window_t(XCB_NONE);
}

xcb_window_t runningWindowManager(xcb_connection_t *connection) {
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return XCB_NONE;
    const xcb_window_t named = windowProperty(connection, rootWindow(connection), check);
    return named != XCB_NONE && windowProperty(connection, named, check) == named
               ? named
               : xcb_window_t(XCB_NONE);
}

void answerSelectionRequest(xcb_connection_t *connection,
                            const xcb_selection_request_event_t &request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(connection);
}

} // namespace zib::xcbutil
