/*
 * Turns raw xcb requests into calls that return plain values, with replies and events held by
 * owning pointers. The lookups at the top report a failed request as XCB_ATOM_NONE, XCB_NONE or an
 * empty vector and drop the error itself. Larger calls rest on smaller ones: the window manager
 * check goes through windowProperty and property32, and readSelection draws its events from
 * nextEvent. To follow a selection's owner, watchSelectionOwner has to run first, since
 * ownerChange recognises the events by the type it returned.
 */
#include "xcbutil/xcb.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstring>

#include <poll.h>
#include <sys/uio.h>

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
    // Cookies are redeemed in the order of the names, and a failed one still adds an entry, so
    // atoms[i] always belongs to names[i].
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const auto reply = own(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists) {
    // front() is valid even on failure, because one name yields exactly one entry.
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
    // An unset property comes back with format 0 and a failed request as no reply; both end here
    // as an empty vector.
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *items = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: three atoms are 12 bytes, and 12 / 4 gives 3 items. They are copied
    // out before the reply that holds them is freed.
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
    // If the root still names a destroyed window, this second read fails and yields XCB_NONE,
    // which differs from `named`.
    return named != XCB_NONE && windowProperty(connection, named, check) == named
               ? named
               : xcb_window_t(XCB_NONE);
}

// The converted data must already be in the property, as the requestor may read it as soon as the
// event arrives.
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
    // xcb_send_event only queues the event; without the flush the requestor could go on waiting.
    xcb_flush(connection);
}

Reply<xcb_generic_event_t> nextEvent(xcb_connection_t *connection,
                                     std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Requests still queued must go out before waiting, or the answer being waited for might
        // never be triggered.
        if (xcb_flush(connection) <= 0)
            return nullptr;
        // Looked at before the deadline, so an event that has already arrived is returned even
        // when the time is up.
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            return own(event);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (xcb_connection_has_error(connection) || left <= 0)
            return nullptr;
        pollfd p{xcb_get_file_descriptor(connection), POLLIN, 0};
        // The cap keeps the value within int; with 90000 ms left, poll sleeps at most 60000 and
        // the loop works out the rest.
        poll(&p, 1, int(std::min<long long>(left, 60000)));
    }
}

std::optional<std::string> readSelection(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t selection, xcb_atom_t target,
                                         xcb_atom_t property, xcb_timestamp_t time,
                                         std::chrono::steady_clock::time_point deadline) {
    xcb_convert_selection(connection, window, selection, target, property, time);
    while (const auto event = nextEvent(connection, deadline)) {
        // The top bit marks events sent by another client, as a selection owner's answer is: 31 +
        // 128 = 159, and 159 & 0x7F is 31 again.
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
            continue;
        const auto &notify = reinterpret_cast<const xcb_selection_notify_event_t &>(*event);
        if (notify.requestor != window || notify.selection != selection)
            continue;
        if (notify.property == XCB_NONE)
            return std::nullopt;
        // The 1 asks the server to delete the property once it is read to its end; 65536 counts
        // 32-bit units, so up to 262144 bytes are fetched.
        const auto value = own(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536),
            nullptr));
        if (!value)
            return std::nullopt;
        return std::string(static_cast<const char *>(xcb_get_property_value(value.get())),
                           std::size_t(xcb_get_property_value_length(value.get())));
    }
    return std::nullopt;
}

namespace {

// Not const, because xcb stores its own id for the extension in the second field.
xcb_extension_t xfixes = {"XFIXES", 0};

// XFixes' request numbers, the event mask for owner changes and the events' layout.
constexpr std::uint8_t kQueryVersion = 0, kSelectSelectionInput = 2;
constexpr std::uint32_t kSetSelectionOwnerMask = 1;
// Mirrors the event's bytes on the wire, so the order and widths of the fields must stay as they
// are.
struct SelectionNotify {
    std::uint8_t responseType, subtype;
    std::uint16_t sequence;
    std::uint32_t window, owner, selection, timestamp, selectionTimestamp;
};

// Sends an XFixes request of 32-bit words after its header; the sequence number.
unsigned int sendXFixes(xcb_connection_t *connection, std::uint8_t opcode, bool hasReply,
                        std::vector<std::uint32_t> words) {
    words.insert(words.begin(), 0); // the header: opcodes and length, filled in by xcb
    iovec parts[3];                 // xcb uses the two before the request itself
    // Taken only after the insert, which may move the vector's storage.
    parts[2].iov_base = words.data();
    parts[2].iov_len = words.size() * sizeof(std::uint32_t);
    const xcb_protocol_request_t request = {1, &xfixes, opcode, std::uint8_t(hasReply ? 0 : 1)};
    // Checked, so an error is kept for whoever asks about this request instead of turning up among
    // the events.
    return xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &request);
}

} // namespace

std::uint8_t watchSelectionOwner(xcb_connection_t *connection, xcb_window_t window,
                                 xcb_atom_t selection) {
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xfixes);
    if (!extension || !extension->present)
        return 0;
    // The server speaks XFixes to a client only once it has said which version it knows.
    xcb_generic_error_t *error = nullptr;
    std::free(xcb_wait_for_reply(connection, sendXFixes(connection, kQueryVersion, true, {5, 0}),
                                 &error));
    const unsigned int select = sendXFixes(connection, kSelectSelectionInput, false,
                                           {window, selection, kSetSelectionOwnerMask});
    // Selecting has no reply, so this waits until the server has either processed the request or
    // refused it.
    xcb_generic_error_t *selectError = xcb_request_check(connection, {select});
    const bool refused = error || selectError;
    std::free(error);
    std::free(selectError);
    return refused ? 0 : extension->first_event;
}

std::optional<OwnerChange> ownerChange(const xcb_generic_event_t &event, std::uint8_t eventType) {
    // Errors carry response type 0, so without the first test an eventType of 0, meaning nothing
    // is watched, would match them.
    if (eventType == 0 || (event.response_type & 0x7F) != eventType)
        return std::nullopt;
    const auto &notify = reinterpret_cast<const SelectionNotify &>(event);
    return OwnerChange{notify.owner, notify.selection, notify.selectionTimestamp};
}

} // namespace zib::xcbutil
