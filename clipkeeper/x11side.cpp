#include "clipkeeper/x11side.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

#include <poll.h>

namespace zib::clipkeeper {

namespace {

using Clock = XSide::Clock;
using namespace std::chrono_literals;

// How long a clipboard manager may take over the save before the keeper serves the text itself.
constexpr auto kManagerWait = 5s;
// How long the X server may take to answer the keeper's own requests at its start.
constexpr auto kStartWait = 5s;

// The class of every keeper's window, both strings with their terminating nulls.
constexpr char kWindowClass[] = "zib-clipkeeper\0Zib-clipkeeper";

// Later timestamps compare greater across the wrap of the server's 32-bit clock.
bool notBefore(xcb_timestamp_t time, xcb_timestamp_t reference) {
    return std::int32_t(time - reference) >= 0;
}

} // namespace

XSide::XSide(std::string data, Payload payload)
    : m_data(std::move(data)), m_payload(payload),
      m_latin1(payload == Payload::Text ? latin1FromUtf8(m_data) : std::nullopt) {}

void XSide::setMark(const std::string &name) {
    m_mark = xcbutil::internAtom(m_connection.get(), name.c_str());
}

bool XSide::connect() {
    m_connection.reset(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(m_connection.get()))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
    if (!screen)
        return false;

    // Without the incremental protocol a reply must fit in one ChangeProperty request. The
    // core limit (256 KiB on common servers) holds the texts zib copies; asking for
    // BIG-REQUESTS would cost two round trips more before the clipboard is ours.
    m_maxBytes = std::size_t(xcb_get_setup(m_connection.get())->maximum_request_length) * 4 - 24;

    m_window = xcb_generate_id(m_connection.get());
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection.get(), XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    static const char name[] = "zib-clipkeeper";
    xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof name - 1, name);
    xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof kWindowClass, kWindowClass);

    // One round trip for all of them. The window's first property change comes before their
    // replies, so its time is at hand when the keeper takes the clipboard.
    const std::vector<xcb_atom_t> atoms = xcbutil::internAtoms(
        m_connection.get(),
        {"CLIPBOARD", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "TARGETS", "TIMESTAMP", "MULTIPLE",
         "ATOM_PAIR", "UTF8_STRING", "TEXT", "text/plain", "text/plain;charset=utf-8",
         "ZIB_CLIPKEEPER_SAVE", "ZIB_CLIPKEEPER_TIME", "ZIB_CLIPKEEPER_CHECK", kPngType});
    xcb_atom_t *const into[] = {&m_clipboard,    &m_manager,       &m_saveTargets, &m_targets,
                                &m_timestamp,    &m_multiple,      &m_atomPair,    &m_utf8String,
                                &m_text,         &m_mimeText,      &m_mimeUtf8,    &m_saveProperty,
                                &m_timeProperty, &m_checkProperty, &m_png};
    for (std::size_t i = 0; i < atoms.size(); ++i)
        *into[i] = atoms[i];
    if (m_clipboard == XCB_NONE || m_saveProperty == XCB_NONE || m_timeProperty == XCB_NONE)
        return false;

    while (xcb_generic_event_t *raw = xcb_poll_for_queued_event(m_connection.get())) {
        const auto event = xcbutil::own(raw);
        const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(raw);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify->window == m_window &&
            !m_firstTime)
            m_firstTime = notify->time;
    }
    return xcb_flush(m_connection.get()) > 0;
}

// Waits for the socket alone: the caller has flushed and taken every event xcb had queued, since
// a flush may read events into that queue, and a poll would then wait for them in vain.
bool XSide::waitForEvent(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return false;
    pollfd p{xcb_get_file_descriptor(m_connection.get()), POLLIN, 0};
    const int r = poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX)));
    return r > 0 || (r < 0 && errno == EINTR);
}

// A timestamp from the server, as ICCCM wants for taking a selection: the time of a
// zero-length append to a property of our own window.
std::optional<xcb_timestamp_t> XSide::serverTime() {
    if (const auto first = std::exchange(m_firstTime, std::nullopt))
        return first;
    xcb_change_property(m_connection.get(), XCB_PROP_MODE_APPEND, m_window, m_timeProperty,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    const auto deadline = Clock::now() + kStartWait;
    for (;;) {
        if (xcb_flush(m_connection.get()) <= 0)
            return std::nullopt;
        while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection.get())) {
            const auto event = xcbutil::own(raw);
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(raw);
            if (notify->window == m_window && notify->atom == m_timeProperty)
                return notify->time;
        }
        if (xcb_connection_has_error(m_connection.get()) || !waitForEvent(deadline))
            return std::nullopt;
    }
}

bool XSide::takeOver(xcb_window_t owner) {
    const auto time = serverTime();
    if (!time)
        return false;
    const auto ownerNow = [this] {
        const auto r = xcbutil::own(xcb_get_selection_owner_reply(
            m_connection.get(), xcb_get_selection_owner(m_connection.get(), m_clipboard), nullptr));
        return r ? r->owner : xcb_window_t(XCB_NONE);
    };
    bool owned = false;
    if (owner == XCB_NONE) {
        xcb_set_selection_owner(m_connection.get(), m_window, m_clipboard, *time);
        owned = ownerNow() == m_window;
    } else {
        // Under the grab no other client can copy between the check and the change, so the
        // keeper never takes a text that another program copied after zib asked for it.
        xcb_grab_server(m_connection.get());
        if (ownerNow() == owner) {
            xcb_set_selection_owner(m_connection.get(), m_window, m_clipboard, *time);
            owned = ownerNow() == m_window;
        }
        xcb_ungrab_server(m_connection.get());
    }
    xcb_flush(m_connection.get());
    if (owned)
        m_ownedSince = *time;
    if (owner != XCB_NONE)
        m_handedFrom = owner;
    m_holds = m_owner = owned;
    m_saving = false;
    return owned;
}

std::vector<xcb_atom_t> XSide::dataTargets() const {
    if (m_payload == Payload::Png)
        return {m_png};
    std::vector<xcb_atom_t> targets{m_utf8String, m_mimeText, m_mimeUtf8, m_text};
    if (m_latin1)
        targets.push_back(XCB_ATOM_STRING);
    return targets;
}

void XSide::askManagerToSave() {
    // The property names the targets to save, so the manager needs no TARGETS round trip.
    const std::vector<xcb_atom_t> targets = dataTargets();
    xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, m_window, m_saveProperty,
                        XCB_ATOM_ATOM, 32, uint32_t(targets.size()), targets.data());
    xcb_convert_selection(m_connection.get(), m_window, m_manager, m_saveTargets, m_saveProperty,
                          m_ownedSince);
    xcb_flush(m_connection.get());
}

bool XSide::zibCopiedAgain() {
    if (m_handedFrom == XCB_NONE)
        return false;
    const auto current = xcbutil::own(xcb_get_selection_owner_reply(
        m_connection.get(), xcb_get_selection_owner(m_connection.get(), m_clipboard), nullptr));
    return current && current->owner == m_handedFrom;
}

xcb_window_t XSide::clipboardOwner() {
    const auto r = xcbutil::own(xcb_get_selection_owner_reply(
        m_connection.get(), xcb_get_selection_owner(m_connection.get(), m_clipboard), nullptr));
    return r ? r->owner : xcb_window_t(XCB_NONE);
}

bool XSide::readsBack(Clock::time_point deadline, const Serve &serveMeanwhile) {
    xcb_convert_selection(m_connection.get(), m_window, m_clipboard, dataTargets().front(),
                          m_checkProperty, XCB_CURRENT_TIME);
    for (;;) {
        if (xcb_flush(m_connection.get()) <= 0)
            return false;
        while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection.get())) {
            const auto event = xcbutil::own(raw);
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(raw);
            if (notify->requestor != m_window || notify->selection != m_clipboard)
                continue;
            if (notify->property == XCB_NONE)
                return false;
            const auto value = xcbutil::own(xcb_get_property_reply(
                m_connection.get(),
                xcb_get_property(m_connection.get(), 1, m_window, m_checkProperty,
                                 XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(m_maxBytes / 4)),
                nullptr));
            return value && value->format == 8 &&
                   std::string(static_cast<const char *>(xcb_get_property_value(value.get())),
                               std::size_t(xcb_get_property_value_length(value.get()))) == m_data;
        }
        if (xcb_connection_has_error(m_connection.get()) || Clock::now() >= deadline)
            return false;
        serveMeanwhile(fd(), deadline);
    }
}

bool XSide::xWindowFocused() {
    const auto focus = xcbutil::own(xcb_get_input_focus_reply(
        m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    const xcb_window_t root =
        xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    return focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT &&
           focus->focus != root;
}

void XSide::startServing() {
    if (m_manager == XCB_NONE || m_saveTargets == XCB_NONE)
        return;
    const auto manager = xcbutil::own(xcb_get_selection_owner_reply(
        m_connection.get(), xcb_get_selection_owner(m_connection.get(), m_manager), nullptr));
    if (manager && manager->owner != XCB_NONE) {
        askManagerToSave();
        m_saving = true;
        m_saveDeadline = Clock::now() + kManagerWait;
    }
}

std::optional<Clock::time_point> XSide::deadline() const {
    return m_saving ? std::optional<Clock::time_point>(m_saveDeadline) : std::nullopt;
}

bool XSide::serveQueued() {
    do {
        if (xcb_flush(m_connection.get()) <= 0)
            return false;
    } while (dispatch());
    return !lostDisplay();
}

bool XSide::ownedByAnotherKeeper() {
    const xcb_window_t owner = clipboardOwner();
    if (owner == XCB_NONE || owner == m_window)
        return false;
    const auto wmClass = xcbutil::own(xcb_get_property_reply(
        m_connection.get(),
        xcb_get_property(m_connection.get(), 0, owner, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 16),
        nullptr));
    return wmClass && wmClass->format == 8 &&
           std::string(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                       std::size_t(xcb_get_property_value_length(wmClass.get()))) ==
               std::string(kWindowClass, sizeof kWindowClass);
}

bool XSide::dispatch() {
    bool handled = false;
    while (m_holds) {
        xcb_generic_event_t *raw = xcb_poll_for_event(m_connection.get());
        if (!raw)
            break;
        handled = true;
        const auto event = xcbutil::own(raw);
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t *>(raw));
            break;
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<xcb_selection_clear_event_t *>(raw)->selection != m_clipboard)
                break;
            // Another program, or the manager, has the clipboard now. A manager still
            // saving may want the window until it says it is done, unless a newer keeper took
            // the clipboard: then its text replaces this one, at the manager too.
            m_owner = false;
            m_holds = m_saving && !ownedByAnotherKeeper();
            break;
        case XCB_SELECTION_NOTIFY: {
            const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(raw);
            if (!m_saving || notify->selection != m_manager || notify->target != m_saveTargets)
                break;
            // Done or refused, the keeper serves the text until another client owns it.
            m_saving = false;
            m_holds = m_owner;
            break;
        }
        default: // X errors from requestors that went away, property changes
            break;
        }
    }
    if (m_saving && Clock::now() >= m_saveDeadline) {
        m_saving = false; // the manager did not answer in time: the keeper serves the text
        m_holds = m_owner;
    }
    if (xcb_connection_has_error(m_connection.get()))
        m_holds = false;
    return handled;
}

void XSide::answer(const xcb_selection_request_event_t &request) {
    // Requestors from before ICCCM 2.0 name no property; the target then names it.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    bool done = false;
    if (request.selection == m_clipboard &&
        (request.time == XCB_CURRENT_TIME || notBefore(request.time, m_ownedSince))) {
        if (request.target == m_multiple)
            done = request.property != XCB_NONE &&
                   convertMultiple(request.requestor, request.property);
        else
            done = convert(request.requestor, request.target, property);
    }
    xcbutil::answerSelectionRequest(m_connection.get(), request,
                                    done ? property : xcb_atom_t(XCB_NONE));
}

bool XSide::putData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                    const std::string &bytes) {
    if (bytes.size() > m_maxBytes)
        return false;
    xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                        uint32_t(bytes.size()), bytes.data());
    return true;
}

bool XSide::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    if (target == XCB_NONE || property == XCB_NONE)
        return false;
    if (target == m_targets) {
        std::vector<xcb_atom_t> targets{m_targets, m_timestamp, m_multiple};
        const std::vector<xcb_atom_t> data = dataTargets();
        targets.insert(targets.end(), data.begin(), data.end());
        if (m_mark != XCB_NONE)
            targets.push_back(m_mark);
        xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_ATOM, 32, uint32_t(targets.size()), targets.data());
        return true;
    }
    if (target == m_timestamp) {
        xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &m_ownedSince);
        return true;
    }
    if (m_payload == Payload::Png) // the picture alone, never a text with it
        return target == m_png && putData(requestor, property, m_png, m_data);
    if (target == m_utf8String || target == m_mimeText || target == m_mimeUtf8)
        return putData(requestor, property, target, m_data);
    if (target == XCB_ATOM_STRING)
        return m_latin1 && putData(requestor, property, XCB_ATOM_STRING, *m_latin1);
    if (target == m_text) // the owner picks the encoding and names it as the type
        return m_latin1 ? putData(requestor, property, XCB_ATOM_STRING, *m_latin1)
                        : putData(requestor, property, m_utf8String, m_data);
    return false;
}

// MULTIPLE: the requestor's property lists (target, property) pairs. Each is converted in
// turn; a pair that cannot be has its property replaced by None, and the list goes back.
bool XSide::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    const auto pairs = xcbutil::own(
        xcb_get_property_reply(m_connection.get(),
                               xcb_get_property(m_connection.get(), 0, requestor, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    // Some requestors type the list ATOM rather than ATOM_PAIR.
    if (!pairs || pairs->format != 32 ||
        (pairs->type != m_atomPair && pairs->type != XCB_ATOM_ATOM))
        return false;
    const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(pairs.get()));
    std::vector<xcb_atom_t> list(data, data + xcb_get_property_value_length(pairs.get()) / 4);
    if (list.size() < 2)
        return false;
    list.resize(list.size() / 2 * 2);
    for (std::size_t i = 0; i < list.size(); i += 2)
        if (list[i] == m_multiple || !convert(requestor, list[i], list[i + 1]))
            list[i + 1] = XCB_NONE;
    xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, requestor, property, m_atomPair,
                        32, uint32_t(list.size()), list.data());
    return true;
}

} // namespace zib::clipkeeper
