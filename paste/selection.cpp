/*
 * Copies selection contents out of an X server and offers them to it again. Reading goes through
 * convert, which asks the owner for one target and collects the answer with waitForEvent;
 * readSelection calls it for the target list, the time of ownership and then the content types.
 * Serving begins with offer, which stores the types and takes ownership; the serve calls then pass
 * events to handle, which sends requests on to answer and put. Giving back runs a SelectionServer
 * in a detached process. Since waitForEvent drops unwanted events, reading on a connection that is
 * also serving would lose requests.
 */
#include "paste/selection.h"

#include "clipkeeper/handoff.h"
#include "xcbutil/xcb.h"

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zib::paste {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using xcbutil::own;

// A type larger than this is not kept: the user's copy of a huge image is left to its owner.
constexpr std::size_t kMaxKeptType = 16 * 1024 * 1024;

// `property` receives the value of each conversion, so conversions on one window must run one
// after another.
struct Atoms {
    xcb_atom_t targets, incr, utf8, text, plainUtf8, property, timestamp;
    // Targets readSelection must not ask for: some describe the transfer, and others, such as
    // DELETE, make the owner act when converted.
    std::vector<xcb_atom_t> aboutTheTransfer;
};

Atoms atomsOf(xcb_connection_t *x) {
    const std::vector<xcb_atom_t> a = xcbutil::internAtoms(
        x, {"TARGETS", "INCR", "UTF8_STRING", "TEXT", "text/plain;charset=utf-8", "_ZIB_SELECTION",
            "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
            "INSERT_PROPERTY", "_QT_SELECTION"});
    // The indices follow the order of the names above, so a name inserted in the middle shifts
    // those after it. MULTIPLE, a[6], goes into the skipped list alone; TARGETS, a[0], and
    // TIMESTAMP, a[7], are fields as well.
    return {a[0], a[1], a[2], a[3],
            a[4], a[5], a[7], {a[0], a[6], a[7], a[8], a[9], a[10], a[11], a[12]}};
}

// Waits for an event that `wanted` accepts, dropping the others, until the deadline.
xcbutil::Reply<xcb_generic_event_t>
waitForEvent(xcb_connection_t *x, Clock::time_point deadline,
             const std::function<bool(const xcb_generic_event_t &)> &wanted) {
    pollfd descriptor{xcb_get_file_descriptor(x), POLLIN, 0};
    for (;;) {
        // The queue is emptied before poll: xcb may already have read an event from the socket,
        // and poll would then sleep although one is at hand.
        while (auto event = own(xcb_poll_for_event(x)))
            if (wanted(*event))
                return event;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A remainder under one millisecond is cut to 0 and counts as expired. Poll thus never
        // gets a negative time, which would mean waiting without end.
        if (left <= 0ms || xcb_connection_has_error(x))
            return nullptr;
        poll(&descriptor, 1, int(left.count()));
    }
}

// One conversion of the selection into `property` of `window`, read whole (also in INCR
// steps) and deleted.
std::optional<OfferedType> convert(xcb_connection_t *x, xcb_window_t window, xcb_atom_t selection,
                                   xcb_atom_t target, const Atoms &atoms,
                                   Clock::time_point deadline) {
    // Clears what an earlier conversion that ran out of time may have left, so that it is not read
    // as this one's value.
    xcb_delete_property(x, window, atoms.property);
    xcb_convert_selection(x, window, selection, target, atoms.property, XCB_CURRENT_TIME);
    xcb_flush(x);
    const auto notified = waitForEvent(x, deadline, [&](const xcb_generic_event_t &event) {
        // The mask strips the top bit, which is set on events another client sent, as selection
        // notifications are: 0x9f becomes 0x1f, XCB_SELECTION_NOTIFY.
        if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto &notify = reinterpret_cast<const xcb_selection_notify_event_t &>(event);
        // Comparing the target keeps a late notification for an earlier, timed-out type from
        // passing for this one.
        return notify.requestor == window && notify.target == target;
    });
    if (!notified ||
        reinterpret_cast<const xcb_selection_notify_event_t *>(notified.get())->property ==
            XCB_ATOM_NONE)
        return std::nullopt;
    const auto read = [&] {
        // The length counts 4-byte units: 16777216 / 4 + 1 = 4194305, one unit past kMaxKeptType.
        // The argument 1 deletes the property once nothing of it is left unread; in an INCR
        // transfer that deletion asks the owner for the next part.
        return own(xcb_get_property_reply(x,
                                          xcb_get_property(x, 1, window, atoms.property,
                                                           XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                           std::uint32_t(kMaxKeptType / 4 + 1)),
                                          nullptr));
    };
    auto reply = read();
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    OfferedType offered{target, reply->type, reply->format, {}};
    const auto append = [&](const xcb_get_property_reply_t &part) {
        const int bytes = xcb_get_property_value_length(&part); // in bytes, whatever the format
        offered.data.append(static_cast<const char *>(xcb_get_property_value(&part)),
                            std::size_t(bytes));
        return bytes;
    };
    if (reply->type != atoms.incr) {
        append(*reply);
        // Bytes left over mean the value exceeds the length asked for; it is given up rather than
        // kept cut short.
        return reply->bytes_after ? std::nullopt : std::optional<OfferedType>(offered);
    }
    // INCR: each new value is a part, a value of length 0 the end.
    offered.type = XCB_ATOM_NONE;
    // The first read has deleted the INCR announcement, which starts the owner sending. All parts
    // share the one deadline.
    for (;;) {
        const auto part = waitForEvent(x, deadline, [&](const xcb_generic_event_t &event) {
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto &change = reinterpret_cast<const xcb_property_notify_event_t &>(event);
            return change.window == window && change.atom == atoms.property &&
                   change.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!part || !(reply = read()))
            return std::nullopt;
        // Type and format come from the parts, because the announcement's own describe the INCR
        // value and not the content.
        offered.type = reply->type;
        offered.format = reply->format;
        if (append(*reply) == 0)
            return offered;
        if (offered.data.size() > kMaxKeptType)
            return std::nullopt;
    }
}

// An input-only window of one pixel, not mapped here: it exists to own the selection.
xcb_window_t makeWindow(xcb_connection_t *x) {
    const xcb_window_t window = xcb_generate_id(x);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, xcbutil::rootWindow(x), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

} // namespace

SelectionContents readSelection(xcb_connection_t *x, xcb_window_t window, xcb_atom_t selection,
                                std::chrono::milliseconds wait) {
    SelectionContents contents;
    const auto owner =
        own(xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return contents;
    contents.owned = true;
    const Atoms atoms = atomsOf(x);
    const auto deadline = Clock::now() + wait;
    const std::optional<OfferedType> targets =
        convert(x, window, selection, atoms.targets, atoms, deadline);
    // Without a usable list the result still says owned, with no types and `since` 0.
    if (!targets || targets->format != 32)
        return contents;
    const std::optional<OfferedType> since =
        convert(x, window, selection, atoms.timestamp, atoms, Clock::now() + wait);
    if (since && since->format == 32 && since->data.size() == 4)
        std::copy_n(since->data.data(), 4, reinterpret_cast<char *>(&contents.since));
    // Format 32 arrives as 4 bytes an item, so 12 bytes give 3 atoms.
    std::vector<xcb_atom_t> offered(targets->data.size() / 4);
    std::copy_n(targets->data.data(), offered.size() * 4, reinterpret_cast<char *>(offered.data()));
    for (const xcb_atom_t target : offered) {
        const auto &skipped = atoms.aboutTheTransfer;
        if (target == XCB_ATOM_NONE ||
            std::find(skipped.begin(), skipped.end(), target) != skipped.end())
            continue;
        // Each type gets a fresh deadline. With a wait of 500 ms and ten silent types, the twelve
        // conversions can take about 6 s in all.
        if (auto type = convert(x, window, selection, target, atoms, Clock::now() + wait))
            contents.types.push_back(std::move(*type));
    }
    return contents;
}

SelectionServer::SelectionServer(xcb_connection_t *x, xcb_atom_t selection)
    : m_x(x), m_selection(selection), m_window(makeWindow(x)) {
    const std::vector<xcb_atom_t> atoms = xcbutil::internAtoms(x, {"TARGETS", "TIMESTAMP"});
    m_targets = atoms[0];
    m_timestamp = atoms[1];
    // The bits a client varies in its own ids; the rest identify the client. With mask 0x1fffff,
    // window 0x3a00007 belongs to client base 0x3a00000.
    m_clientMask = xcb_get_setup(x)->resource_id_mask;
}

SelectionServer::~SelectionServer() {
    // Let go at the time it was taken: the last-change time stays there, so the contents
    // given back (or their owner) can take the selection again at that time, and an owner
    // that took it since is left alone.
    if (m_owns)
        xcb_set_selection_owner(m_x, XCB_WINDOW_NONE, m_selection, m_since);
    xcb_destroy_window(m_x, m_window);
    // Nothing here waits for a reply, so the requests must be pushed out explicitly.
    xcb_flush(m_x);
}

bool SelectionServer::offerText(const std::string &text, xcb_timestamp_t since) {
    const Atoms atoms = atomsOf(m_x);
    SelectionContents contents{true, {}, since};
    // TEXT lets the owner choose the encoding, so its value is typed UTF8_STRING; the other two
    // are typed as themselves.
    for (const xcb_atom_t target : {atoms.utf8, atoms.text, atoms.plainUtf8})
        contents.types.push_back({target, target == atoms.text ? atoms.utf8 : target, 8, text});
    // STRING means Latin-1, so it is offered when the conversion yields a value and left out
    // otherwise.
    if (const auto latin1 = clipkeeper::latin1FromUtf8(text))
        contents.types.push_back({XCB_ATOM_STRING, XCB_ATOM_STRING, 8, *latin1});
    return offer(contents);
}

bool SelectionServer::offer(const SelectionContents &contents) {
    m_types = contents.types;
    m_since = contents.since;
    const auto take = [&](xcb_timestamp_t time) {
        // This request has no reply and the server ignores an unacceptable time silently, so
        // asking for the owner is the way to learn the outcome.
        xcb_set_selection_owner(m_x, m_window, m_selection, time);
        const auto owner = own(
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, m_selection), nullptr));
        return owner && owner->owner == m_window;
    };
    m_owns = take(m_since);
    // A time the owner misreported is refused by the server: then the present time.
    if (!m_owns && m_since != XCB_CURRENT_TIME) {
        // m_since changes too: answer then stops offering TIMESTAMP, and the destructor lets go at
        // the present time.
        m_since = XCB_CURRENT_TIME;
        m_owns = take(m_since);
    }
    return m_owns;
}

SelectionServer::Served SelectionServer::serveUntilReadBy(xcb_window_t reader,
                                                          Clock::time_point deadline) {
    // Reduced to the client base, because a program may request the selection from another window
    // than the one it shows.
    m_awaitedClient = reader & ~m_clientMask;
    m_readByAwaited = false;
    // The predicate does the serving: it handles every event it is shown and stops the wait once
    // the outcome is known.
    waitForEvent(m_x, deadline, [&](const xcb_generic_event_t &event) {
        handle(&event);
        return m_readByAwaited || !m_owns;
    });
    // Tested first, so a finished read counts even if the selection was lost after it.
    if (m_readByAwaited)
        return Served::Read;
    if (xcb_connection_has_error(m_x))
        return Served::Broken;
    return m_owns ? Served::TimedOut : Served::TakenAway;
}

void SelectionServer::serveUntilTakenAway() {
    // With no client awaited, deletions just clear entries from m_pending.
    m_awaitedClient = XCB_WINDOW_NONE;
    while (m_owns && !xcb_connection_has_error(m_x))
        if (const auto event = own(xcb_wait_for_event(m_x)))
            handle(event.get());
}

void SelectionServer::handle(const xcb_generic_event_t *event) {
    // Errors of unchecked requests arrive here with type 0, such as one for a requestor that has
    // gone, and match no case.
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_CLEAR:
        if (reinterpret_cast<const xcb_selection_clear_event_t *>(event)->selection == m_selection)
            m_owns = false;
        break;
    case XCB_SELECTION_REQUEST:
        answer(*reinterpret_cast<const xcb_selection_request_event_t *>(event));
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto &change = *reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (change.state != XCB_PROPERTY_DELETE)
            break;
        // A requestor deletes the property once it has read it. Only transfers made by put are
        // listed, so reading TARGETS does not count as reading the content.
        const auto done = std::find(m_pending.begin(), m_pending.end(),
                                    std::make_pair(change.window, change.atom));
        if (done == m_pending.end())
            break;
        m_pending.erase(done);
        if (m_awaitedClient != XCB_WINDOW_NONE &&
            (change.window & ~m_clientMask) == m_awaitedClient)
            m_readByAwaited = true;
        break;
    }
    }
}

void SelectionServer::answer(const xcb_selection_request_event_t &request) {
    // A requestor of the oldest kind names no property: the target stands for it.
    const xcb_atom_t property = request.property ? request.property : request.target;
    bool given = false;
    if (request.selection == m_selection && m_owns) {
        if (request.target == m_targets) {
            // A text that fits Latin-1, offered with a known time, lists six atoms: TARGETS,
            // TIMESTAMP and four types.
            std::vector<xcb_atom_t> targets{m_targets};
            if (m_since != XCB_CURRENT_TIME)
                targets.push_back(m_timestamp);
            for (const OfferedType &type : m_types)
                targets.push_back(type.target);
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, std::uint32_t(targets.size()), targets.data());
            given = true;
        } else if (request.target == m_timestamp && m_since != XCB_CURRENT_TIME) {
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_INTEGER, 32, 1, &m_since);
            given = true;
        } else {
            // A target listed twice is answered with its first entry; one not stored is refused.
            const auto type = std::find_if(m_types.begin(), m_types.end(), [&](const auto &t) {
                return t.target == request.target;
            });
            given = type != m_types.end() && put(request.requestor, property, *type);
        }
    }
    // Comes last, so that the value is in place when the requestor hears of it; None stands for a
    // refusal.
    xcbutil::answerSelectionRequest(m_x, request, given ? property : xcb_atom_t(XCB_ATOM_NONE));
}

bool SelectionServer::put(xcb_window_t requestor, xcb_atom_t property, const OfferedType &offered) {
    // Sent whole, in one request: a type too large for that is refused.
    const std::size_t limit = std::size_t(xcb_get_maximum_request_length(m_x)) * 4 - 64;
    // The server counts items, not bytes: 12 bytes of format 32 are 3. The minimum of 1 prevents a
    // division by zero.
    const unsigned unit = std::max<unsigned>(offered.format / 8, 1);
    if (offered.data.size() > limit)
        return false;
    // Watched before it is written, so that its deletion cannot come first.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Event masks are kept per client, so the requestor's own choice of events is untouched.
    xcb_change_window_attributes(m_x, requestor, XCB_CW_EVENT_MASK, &mask);
    m_pending.emplace_back(requestor, property);
    xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, requestor, property, offered.type,
                        offered.format, std::uint32_t(offered.data.size() / unit),
                        offered.data.data());
    return true;
}

void giveBackInBackground(const std::string &display, xcb_atom_t selection,
                          const SelectionContents &contents) {
    if (!contents.owned)
        return;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        // A grandchild that nobody waits for: the caller ends without it.
        if (fork() != 0)
            _exit(0);
        setsid();
        const int null = open("/dev/null", O_RDWR);
        for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(null, descriptor);
        // The caller's X connection among them: kept open here, it would outlive the caller.
        for (int descriptor = STDERR_FILENO + 1; descriptor < 1024; ++descriptor)
            if (descriptor != ready[1])
                close(descriptor);
        // A new connection, since two processes cannot share one socket's request stream. An empty
        // name falls back to DISPLAY.
        xcbutil::Connection connection(
            xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr));
        if (xcb_connection_has_error(connection.get()))
            _exit(1);
        SelectionServer server(connection.get(), selection);
        const bool owns = server.offer(contents);
        const char answer = owns ? '1' : '0';
        // Sent after offer has settled ownership, because the caller waits for this byte before it
        // returns.
        [[maybe_unused]] const ssize_t written = write(ready[1], &answer, 1);
        close(ready[1]);
        if (owns)
            server.serveUntilTakenAway();
        // Ends without running the exit handlers copied from the caller; the server drops the
        // window when the connection closes.
        _exit(0);
    }
    // Closed before the wait: if the grandchild dies without answering, the pipe then reports its
    // end instead of using up the 2 s.
    close(ready[1]);
    if (child > 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Until the grandchild owns the selection, so that it never lapses in between.
        pollfd descriptor{ready[0], POLLIN, 0};
        if (poll(&descriptor, 1, 2000) > 0) {
            char answer;
            [[maybe_unused]] const ssize_t got = read(ready[0], &answer, 1);
        }
    }
    close(ready[0]);
}

} // namespace zib::paste
