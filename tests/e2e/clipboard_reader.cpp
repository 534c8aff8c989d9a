// Reads CLIPBOARD as a clipboard manager does: at each change of its owner it asks the new
// owner for UTF8_STRING at once, and prints one line: "text" and the bytes in hex, "refused",
// or "unanswered" when no answer came within two seconds. Prints "ready" once it watches.

#include "xcbutil/xcb.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
using zib::xcbutil::own;

// The next event, or none by the deadline.
zib::xcbutil::Reply<xcb_generic_event_t> nextEvent(xcb_connection_t *c,
                                                   Clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(c))
            return own(event);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (xcb_connection_has_error(c) || left <= 0)
            return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, int(left));
    }
}

std::string answerLine(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                       const xcb_selection_notify_event_t &notify) {
    if (notify.property == XCB_NONE)
        return "refused";
    const auto value = own(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536), nullptr));
    if (!value)
        return "refused";
    std::string line = "text";
    const auto *bytes = static_cast<const unsigned char *>(xcb_get_property_value(value.get()));
    for (int i = 0; i < xcb_get_property_value_length(value.get()); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
        line += hex;
    }
    return line;
}

} // namespace

int main() {
    const zib::xcbutil::Connection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return 2;
    const auto atoms = zib::xcbutil::internAtoms(c, {"CLIPBOARD", "UTF8_STRING", "ZIB_READ"});
    const xcb_atom_t clipboard = atoms[0], utf8 = atoms[1], property = atoms[2];
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, zib::xcbutil::rootWindow(c), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::uint8_t ownerEvents = zib::xcbutil::watchSelectionOwner(c, window, clipboard);
    if (ownerEvents == 0)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);

    while (const auto event = nextEvent(c, Clock::time_point::max())) {
        const auto change = zib::xcbutil::ownerChange(*event, ownerEvents);
        if (!change || change->owner == XCB_NONE || change->owner == window)
            continue;
        xcb_convert_selection(c, window, clipboard, utf8, property, change->selectionTime);
        xcb_flush(c);
        std::string line = "unanswered";
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (const auto reply = nextEvent(c, deadline)) {
            if ((reply->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            line = answerLine(c, window, property,
                              *reinterpret_cast<const xcb_selection_notify_event_t *>(reply.get()));
            break;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}
