// zib-clipkeeper: keeps the text zib last copied on the clipboard after zib has ended, on
// the X side (CLIPBOARD, XWayland's too) and on the Wayland side, wherever each is reachable.
//
// zib starts it at its end, and zib --copy at once, with the hand-off (handoff.h) on standard
// input and standard output on a pipe. The keeper starts a session of its own, takes CLIPBOARD
// over from zib's window (or outright when it names none), makes the text the Wayland
// compositor's selection, writes what became of each side (report.h) so that zib may end,
// and puts its standard streams on /dev/null. On X it asks a running clipboard manager to
// save the text (CLIPBOARD_MANAGER, SAVE_TARGETS). It serves the text until every side it
// holds is owned by another client, or for a day at most. A manager's answer alone proves
// nothing: a bridge to a Wayland compositor may report the save done and keep nothing. Under
// XWayland the compositor's bridge takes CLIPBOARD from the keeper as soon as the Wayland side
// holds the text, and serves X programs from the keeper's Wayland side.

#include "clipkeeper/handoff.h"
#include "clipkeeper/report.h"
#include "clipkeeper/selectionreply.h"
#if ZIB_KEEPER_WAYLAND
#include "clipkeeper/wayland.h"
#endif

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

#if ZIB_KEEPER_WAYLAND
using Wayland = zib::clipkeeper::WaylandSide;
#else
// Built without libwayland-client: the keeper serves X alone.
struct Wayland {
    Wayland(std::string, std::optional<std::string>, std::string, bool) {}
    static std::string missing() { return "this keeper was built without Wayland"; }
    std::optional<std::string> connect() { return missing(); }
    bool offersControl() const { return true; }
    std::optional<std::string> take() { return missing(); }
    bool holds() const { return false; }
    Clock::time_point lastTaken() const { return {}; }
    void settle() {}
    void before() {}
    int fd() const { return -1; }
    void after(bool) {}
};
#endif

// How long a clipboard manager may take over the save before the keeper serves the text itself.
constexpr auto kManagerWait = 5s;
// The longest the keeper stays when nobody takes the clipboard.
constexpr auto kLongestStay = 24h;
// How long the X server may take to answer the keeper's own requests at its start.
constexpr auto kStartWait = 5s;
// How long a compositor's XWayland bridge may take to give X programs the Wayland side's text.
constexpr auto kBridgeWait = 2s;

using zib::clipkeeper::Exit;
using zib::clipkeeper::kBadInput;
using zib::clipkeeper::kDone;
using zib::clipkeeper::kLostDisplay;
using zib::clipkeeper::kNoDisplay;
using zib::clipkeeper::kNotOwner;

// Closes every descriptor but the three standard ones: whatever zib or its parent let leak,
// such as a test runner's pipe, must not stay open for a day.
void closeInheritedDescriptors() {
    std::vector<int> open;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            char *end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd > 2 && fd != dirfd(dir))
                open.push_back(int(fd));
        }
        closedir(dir);
    } else {
        const long max = std::min(sysconf(_SC_OPEN_MAX), 65536L);
        for (int fd = 3; fd < max; ++fd)
            open.push_back(fd);
    }
    for (const int fd : open)
        close(fd);
}

// A session of its own and so no controlling terminal. setsid() refuses a process-group
// leader; a child of it is none.
bool startSession() {
    if (getsid(0) == getpid() || setsid() >= 0)
        return true;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0)
        _exit(kDone);
    return setsid() >= 0;
}

std::optional<std::string> readInput() {
    std::string input;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return input;
        input.append(buffer, std::size_t(got));
        if (input.size() > zib::clipkeeper::kMaxInput)
            return std::nullopt;
    }
}

void writeAll(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        data += put;
        size -= std::size_t(put);
    }
}

void quietStandardStreams() {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        dup2(null, fd);
    if (null > 2)
        close(null);
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *raw) {
    return Reply<T>(raw, &std::free);
}

// Later timestamps compare greater across the wrap of the server's 32-bit clock.
bool notBefore(xcb_timestamp_t time, xcb_timestamp_t reference) {
    return std::int32_t(time - reference) >= 0;
}

// The keeper's X side: CLIPBOARD, served from a window of its own.
class XSide {
public:
    explicit XSide(std::string text) : m_utf8(std::move(text)) {
        m_latin1 = zib::clipkeeper::latin1FromUtf8(m_utf8);
    }
    ~XSide() {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    XSide(const XSide &) = delete;
    XSide &operator=(const XSide &) = delete;

    bool connect();
    // Offers the target `name` too, with no data: the keeper's mark (see WaylandSide).
    void setMark(const std::string &name) { m_mark = intern(name.c_str()); }
    // Takes CLIPBOARD, only while `owner` still holds it; outright when owner is 0.
    bool takeOver(xcb_window_t owner);
    // Asks a running clipboard manager to save the text; the keeper serves it meanwhile.
    void startServing();
    // True until another client, a clipboard manager done saving included, owns CLIPBOARD,
    // or the display goes.
    bool holds() const { return m_holds; }
    bool lostDisplay() const { return xcb_connection_has_error(m_connection) != 0; }
    // True when the window zib handed the clipboard over from owns it again: zib copied anew.
    bool zibCopiedAgain();
    // True while a window has the X input focus.
    bool xWindowFocused();
    // The window that owns CLIPBOARD now, none when nobody does.
    xcb_window_t clipboardOwner();
    // True once CLIPBOARD, read as an X program reads it, holds `text`; false when its owner
    // refuses, or at the deadline. `serveMeanwhile` runs a turn of whatever serves the text.
    template <typename Serve>
    bool readsBack(const std::string &text, Clock::time_point deadline, Serve serveMeanwhile);

    // One turn of a poll loop: flush(), poll on fd() for reading, dispatch(); the turn ends
    // no later than deadline().
    int fd() const { return xcb_get_file_descriptor(m_connection); }
    bool flush() { return xcb_flush(m_connection) > 0; }
    void dispatch();
    std::optional<Clock::time_point> deadline() const;

private:
    xcb_atom_t intern(const char *name);
    std::optional<xcb_timestamp_t> serverTime();
    bool waitForEvent(Clock::time_point deadline);
    void askManagerToSave();
    void answer(const xcb_selection_request_event_t &request);
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    bool putText(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                 const std::string &bytes);
    std::vector<xcb_atom_t> textTargets() const;

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_timestamp_t m_ownedSince = XCB_CURRENT_TIME;
    std::size_t m_maxBytes = 0;
    std::string m_utf8;
    std::optional<std::string> m_latin1;
    bool m_holds = false;
    xcb_window_t m_handedFrom = XCB_NONE;
    bool m_owner = false;  // CLIPBOARD is still the keeper's own
    bool m_saving = false; // a clipboard manager was asked and has not answered
    Clock::time_point m_saveDeadline;

    xcb_atom_t m_clipboard = XCB_NONE, m_manager = XCB_NONE, m_saveTargets = XCB_NONE,
               m_targets = XCB_NONE, m_timestamp = XCB_NONE, m_multiple = XCB_NONE,
               m_atomPair = XCB_NONE, m_utf8String = XCB_NONE, m_text = XCB_NONE,
               m_mimeText = XCB_NONE, m_mimeUtf8 = XCB_NONE, m_saveProperty = XCB_NONE,
               m_timeProperty = XCB_NONE, m_checkProperty = XCB_NONE, m_mark = XCB_NONE;
};

xcb_atom_t XSide::intern(const char *name) {
    const auto r = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : xcb_atom_t(XCB_NONE);
}

bool XSide::connect() {
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!screen)
        return false;

    // Every request first, then every reply: one round trip, not thirteen.
    const struct {
        const char *name;
        xcb_atom_t *atom;
    } atoms[] = {
        {"CLIPBOARD", &m_clipboard},
        {"CLIPBOARD_MANAGER", &m_manager},
        {"SAVE_TARGETS", &m_saveTargets},
        {"TARGETS", &m_targets},
        {"TIMESTAMP", &m_timestamp},
        {"MULTIPLE", &m_multiple},
        {"ATOM_PAIR", &m_atomPair},
        {"UTF8_STRING", &m_utf8String},
        {"TEXT", &m_text},
        {"text/plain", &m_mimeText},
        {"text/plain;charset=utf-8", &m_mimeUtf8},
        {"ZIB_CLIPKEEPER_SAVE", &m_saveProperty},
        {"ZIB_CLIPKEEPER_TIME", &m_timeProperty},
        {"ZIB_CLIPKEEPER_CHECK", &m_checkProperty},
    };
    xcb_intern_atom_cookie_t cookies[std::size(atoms)];
    for (std::size_t i = 0; i < std::size(atoms); ++i)
        cookies[i] =
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(atoms[i].name)), atoms[i].name);
    for (std::size_t i = 0; i < std::size(atoms); ++i) {
        const auto r = reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        *atoms[i].atom = r ? r->atom : xcb_atom_t(XCB_NONE);
    }
    if (m_clipboard == XCB_NONE || m_saveProperty == XCB_NONE || m_timeProperty == XCB_NONE)
        return false;

    // Without the incremental protocol a reply must fit in one ChangeProperty request. The
    // core limit (256 KiB on common servers) holds the texts zib copies; asking for
    // BIG-REQUESTS would cost two round trips more before the clipboard is ours.
    m_maxBytes = std::size_t(xcb_get_setup(m_connection)->maximum_request_length) * 4 - 24;

    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    static const char name[] = "zib-clipkeeper";
    static const char wmClass[] = "zib-clipkeeper\0Zib-clipkeeper";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof name - 1, name);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    return xcb_flush(m_connection) > 0;
}

bool XSide::waitForEvent(Clock::time_point deadline) {
    if (xcb_flush(m_connection) <= 0)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return false;
    pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    const int r = poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX)));
    return r > 0 || (r < 0 && errno == EINTR);
}

// A timestamp from the server, as ICCCM wants for taking a selection: the time of a
// zero-length append to a property of our own window.
std::optional<xcb_timestamp_t> XSide::serverTime() {
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_timeProperty,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    const auto deadline = Clock::now() + kStartWait;
    for (;;) {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
            const auto event = reply(raw);
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(raw);
            if (notify->window == m_window && notify->atom == m_timeProperty)
                return notify->time;
        }
        if (xcb_connection_has_error(m_connection) || !waitForEvent(deadline))
            return std::nullopt;
    }
}

bool XSide::takeOver(xcb_window_t owner) {
    const auto time = serverTime();
    if (!time)
        return false;
    const auto ownerNow = [this] {
        const auto r = reply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        return r ? r->owner : xcb_window_t(XCB_NONE);
    };
    bool owned = false;
    if (owner == XCB_NONE) {
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, *time);
        owned = ownerNow() == m_window;
    } else {
        // Under the grab no other client can copy between the check and the change, so the
        // keeper never takes a text that another program copied after zib asked for it.
        xcb_grab_server(m_connection);
        if (ownerNow() == owner) {
            xcb_set_selection_owner(m_connection, m_window, m_clipboard, *time);
            owned = ownerNow() == m_window;
        }
        xcb_ungrab_server(m_connection);
    }
    xcb_flush(m_connection);
    if (owned)
        m_ownedSince = *time;
    if (owner != XCB_NONE)
        m_handedFrom = owner;
    m_holds = m_owner = owned;
    m_saving = false;
    return owned;
}

std::vector<xcb_atom_t> XSide::textTargets() const {
    std::vector<xcb_atom_t> targets{m_utf8String, m_mimeText, m_mimeUtf8, m_text};
    if (m_latin1)
        targets.push_back(XCB_ATOM_STRING);
    return targets;
}

void XSide::askManagerToSave() {
    // The property names the targets to save, so the manager needs no TARGETS round trip.
    const std::vector<xcb_atom_t> targets = textTargets();
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_saveProperty,
                        XCB_ATOM_ATOM, 32, uint32_t(targets.size()), targets.data());
    xcb_convert_selection(m_connection, m_window, m_manager, m_saveTargets, m_saveProperty,
                          m_ownedSince);
    xcb_flush(m_connection);
}

bool XSide::zibCopiedAgain() {
    if (m_handedFrom == XCB_NONE)
        return false;
    const auto current = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    return current && current->owner == m_handedFrom;
}

xcb_window_t XSide::clipboardOwner() {
    const auto r = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    return r ? r->owner : xcb_window_t(XCB_NONE);
}

template <typename Serve>
bool XSide::readsBack(const std::string &text, Clock::time_point deadline, Serve serveMeanwhile) {
    xcb_convert_selection(m_connection, m_window, m_clipboard, m_utf8String, m_checkProperty,
                          XCB_CURRENT_TIME);
    for (;;) {
        if (xcb_flush(m_connection) <= 0)
            return false;
        while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
            const auto event = reply(raw);
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(raw);
            if (notify->requestor != m_window || notify->selection != m_clipboard)
                continue;
            if (notify->property == XCB_NONE)
                return false;
            const auto value = reply(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 1, m_window, m_checkProperty,
                                 XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(m_maxBytes / 4)),
                nullptr));
            return value && value->format == 8 &&
                   std::string(static_cast<const char *>(xcb_get_property_value(value.get())),
                               std::size_t(xcb_get_property_value_length(value.get()))) == text;
        }
        if (xcb_connection_has_error(m_connection) || Clock::now() >= deadline)
            return false;
        serveMeanwhile(fd(), deadline);
    }
}

bool XSide::xWindowFocused() {
    const auto focus =
        reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    return focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT &&
           focus->focus != root;
}

void XSide::startServing() {
    if (m_manager == XCB_NONE || m_saveTargets == XCB_NONE)
        return;
    const auto manager = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_manager), nullptr));
    if (manager && manager->owner != XCB_NONE) {
        askManagerToSave();
        m_saving = true;
        m_saveDeadline = Clock::now() + kManagerWait;
    }
}

std::optional<Clock::time_point> XSide::deadline() const {
    return m_saving ? std::optional<Clock::time_point>(m_saveDeadline) : std::nullopt;
}

void XSide::dispatch() {
    while (m_holds) {
        xcb_generic_event_t *raw = xcb_poll_for_event(m_connection);
        if (!raw)
            break;
        const auto event = reply(raw);
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t *>(raw));
            break;
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<xcb_selection_clear_event_t *>(raw)->selection != m_clipboard)
                break;
            // Another program, or the manager, has the clipboard now. A manager still
            // saving may want the window until it says it is done.
            m_owner = false;
            m_holds = m_saving;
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
    if (xcb_connection_has_error(m_connection))
        m_holds = false;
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
    zib::clipkeeper::answerSelectionRequest(m_connection, request,
                                            done ? property : xcb_atom_t(XCB_NONE));
}

bool XSide::putText(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                    const std::string &bytes) {
    if (bytes.size() > m_maxBytes)
        return false;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                        uint32_t(bytes.size()), bytes.data());
    return true;
}

bool XSide::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    if (target == XCB_NONE || property == XCB_NONE)
        return false;
    if (target == m_targets) {
        std::vector<xcb_atom_t> targets{m_targets, m_timestamp, m_multiple};
        const std::vector<xcb_atom_t> text = textTargets();
        targets.insert(targets.end(), text.begin(), text.end());
        if (m_mark != XCB_NONE)
            targets.push_back(m_mark);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
                            32, uint32_t(targets.size()), targets.data());
        return true;
    }
    if (target == m_timestamp) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &m_ownedSince);
        return true;
    }
    if (target == m_utf8String || target == m_mimeText || target == m_mimeUtf8)
        return putText(requestor, property, target, m_utf8);
    if (target == XCB_ATOM_STRING)
        return m_latin1 && putText(requestor, property, XCB_ATOM_STRING, *m_latin1);
    if (target == m_text) // the owner picks the encoding and names it as the type
        return m_latin1 ? putText(requestor, property, XCB_ATOM_STRING, *m_latin1)
                        : putText(requestor, property, m_utf8String, m_utf8);
    return false;
}

// MULTIPLE: the requestor's property lists (target, property) pairs. Each is converted in
// turn; a pair that cannot be has its property replaced by None, and the list goes back.
bool XSide::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    const auto pairs = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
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
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_atomPair, 32,
                        uint32_t(list.size()), list.data());
    return true;
}

// How soon after the keeper's Wayland side took the selection a loss of CLIPBOARD is the
// compositor's bridge answering it, and how often the keeper takes CLIPBOARD back then.
constexpr auto kBridgeAnswer = 2s;
constexpr int kMostXRetakes = 5;
// How often the keeper looks whether an X window still has the focus meanwhile.
constexpr auto kFocusLook = 100ms;

// Serves the sides that hold the text until none does, or for a day at most.
Exit serve(XSide *x, Wayland *wayland) {
    const auto end = Clock::now() + kLongestStay;
    int xRetakes = 0;
    for (;;) {
        // Under XWayland the compositor's bridge takes CLIPBOARD as soon as the Wayland side
        // holds the text, and then lets X programs read it only while one of them has the
        // focus: once none has, the keeper's X side serves them itself again. (While one
        // has, the bridge would hand CLIPBOARD back to the Wayland side at once.)
        const bool bridgeAnswering = x && !x->holds() && wayland && wayland->holds() &&
                                     Clock::now() - wayland->lastTaken() < kBridgeAnswer &&
                                     !x->lostDisplay();
        if (bridgeAnswering && xRetakes < kMostXRetakes && !x->xWindowFocused() &&
            !x->zibCopiedAgain()) {
            ++xRetakes;
            x->takeOver(XCB_NONE);
        }
        const bool xHolds = x && x->holds();
        const bool waylandHolds = wayland && wayland->holds();
        if (!xHolds && !waylandHolds)
            return kDone;
        pollfd fds[2];
        nfds_t n = 0;
        auto deadline = end;
        if (xHolds) {
            if (!x->flush())
                return kLostDisplay;
            fds[n++] = {x->fd(), POLLIN, 0};
            if (const auto save = x->deadline())
                deadline = std::min(deadline, *save);
        }
        if (bridgeAnswering)
            deadline = std::min(deadline, Clock::now() + kFocusLook);
        if (waylandHolds) {
            wayland->before();
            fds[n++] = {wayland->fd(), POLLIN, 0};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = poll(fds, n, int(std::clamp<long long>(left.count(), 0, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return kLostDisplay;
        nfds_t i = 0;
        if (xHolds)
            ++i, x->dispatch();
        if (waylandHolds) {
            wayland->after(ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)));
            if (!wayland->holds())
                wayland->settle();
        }
        if (Clock::now() >= end)
            return kDone;
    }
}

// Under XWayland, on a compositor without clipboard control: sets the Wayland side from the
// keeper's window, waits for the compositor's bridge to take CLIPBOARD, and reads CLIPBOARD
// back as an X program would. False when the Wayland side could not be set; the report says
// why, and the X side is the caller's to take.
bool takeThroughBridge(XSide &x, Wayland &wayland, const zib::clipkeeper::HandOff &handOff,
                       zib::clipkeeper::Report &report) {
    using zib::clipkeeper::SideReport;
    using zib::clipkeeper::SideState;
    if (handOff.owner != 0 && x.clipboardOwner() != handOff.owner) {
        report.x = {SideState::Refused, {}};
        return true;
    }
    if (const auto failure = wayland.take()) {
        report.wayland = {SideState::Failed, *failure};
        return false;
    }
    report.wayland = {SideState::Held, {}};
    const auto serveWayland = [&](int xFd, Clock::time_point deadline) {
        wayland.before();
        pollfd fds[] = {{xFd, POLLIN, 0}, {wayland.fd(), POLLIN, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = poll(fds, 2, int(std::clamp<long long>(left.count(), 0, 1000)));
        wayland.after(ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)));
    };
    // zib's window waits for this report and answers nothing meanwhile: CLIPBOARD is read
    // once the bridge has taken it from that window.
    const auto deadline = Clock::now() + kBridgeWait;
    while (handOff.owner != 0 && x.clipboardOwner() == handOff.owner && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    report.x =
        x.readsBack(handOff.text, deadline, serveWayland)
            ? SideReport{SideState::Held, {}}
            : SideReport{SideState::Failed,
                         "the compositor's XWayland bridge did not give X programs the text"};
    return true;
}

} // namespace

int main(int argc, char **argv) {
    using zib::clipkeeper::SideState;
    std::signal(SIGPIPE, SIG_IGN); // zib may be gone before it reads the answer
    closeInheritedDescriptors();
    if (!startSession())
        return kBadInput;
    const auto input = readInput();
    const auto handOff = input ? zib::clipkeeper::parseHandOff(*input) : std::nullopt;
    if (!handOff)
        return kBadInput;
    const bool windowless = argc > 1 && argv[1] == zib::clipkeeper::kWindowlessArgument;

    zib::clipkeeper::Report report;
    using zib::clipkeeper::SideReport;
    // Under XWayland the compositor's bridge may hand either side's text back to the other.
    const bool waylandNamed = zib::clipkeeper::waylandSessionNamed();
    const std::string mark = "application/x-zib-clipkeeper-" + std::to_string(getpid());
    std::optional<Wayland> wayland;
    std::optional<std::string> waylandFailure;
    if (waylandNamed) {
        wayland.emplace(handOff->text, zib::clipkeeper::latin1FromUtf8(handOff->text), mark,
                        windowless);
        waylandFailure = wayland->connect();
    }

    std::optional<XSide> x;
    bool xConnected = false;
    const char *display = std::getenv("DISPLAY");
    if (display && *display) {
        x.emplace(handOff->text);
        xConnected = x->connect();
        if (xConnected && waylandNamed)
            x->setMark(mark);
        if (!xConnected)
            report.x = {SideState::Failed, std::string("cannot reach the X display ") + display};
    } else if (handOff->owner != 0) {
        report.x = {SideState::Failed, "no X display to take the clipboard over on"};
    }

    // Under XWayland a compositor without clipboard control carries each side's text to the
    // other through its bridge, which a keeper setting both sides at once would race (weston
    // ends on that): there the keeper sets the Wayland side alone.
    const bool throughBridge =
        xConnected && wayland && !waylandFailure && !wayland->offersControl() && !windowless;
    bool servesX = false;
    const auto takeX = [&] {
        servesX = x->takeOver(handOff->owner);
        report.x = {servesX ? SideState::Held : SideState::Refused, {}};
    };
    if (throughBridge) {
        if (!takeThroughBridge(*x, *wayland, *handOff, report))
            takeX(); // the X side alone, as where no Wayland display is named
    } else if (xConnected) {
        takeX();
    }

    if (report.wayland.state != SideState::Absent) {
        // Set above, through the bridge.
    } else if (report.x.state == SideState::Refused) {
        // Another program copied after zib: its text stands on both sides.
        report.wayland = {SideState::Refused, {}};
    } else if (waylandFailure) {
        report.wayland = {SideState::Failed, *waylandFailure};
    } else if (wayland) {
        const auto failure = wayland->take();
        report.wayland =
            failure ? SideReport{SideState::Failed, *failure} : SideReport{SideState::Held, {}};
    }

    const std::string lines = zib::clipkeeper::formatReport(report);
    writeAll(STDOUT_FILENO, lines.data(), lines.size());
    quietStandardStreams();
    if (report.x.state != SideState::Held && report.wayland.state != SideState::Held)
        return report.x.state == SideState::Refused ? kNotOwner : kNoDisplay;
    (void)!chdir("/"); // so a day's stay keeps no mount point busy
    if (servesX)
        x->startServing();
    return serve(servesX ? &*x : nullptr,
                 report.wayland.state == SideState::Held ? &*wayland : nullptr);
}
