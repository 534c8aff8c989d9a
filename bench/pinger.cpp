/*
 * Pings one window from a worker thread and measures how long each answer takes. Once the
 * constructor has started run(), that thread alone uses the X connection until the destructor has
 * joined it. Other threads reach it through a pipe and m_stop, and read the results from m_pings
 * under m_mutex. A ping's index in m_pings travels in its timestamp, which pairs an answer with
 * its send.
 */
#include "pinger.h"

#include <algorithm>
#include <stdexcept>

#include <poll.h>
#include <unistd.h>

namespace zib::bench {

namespace {

// The pings' timestamps: an index from here, told apart from the window manager's own.
constexpr unsigned long kFirstStamp = 0x5A000000UL;

} // namespace

Pinger::Pinger(Window window) : m_window(window) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error("the pinger cannot open the display in DISPLAY");
    m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
    // The answer is sent to the root with StructureNotify among its masks.
    XSelectInput(m_display, DefaultRootWindow(m_display), StructureNotifyMask);
    XSync(m_display, False);
    if (pipe(m_wakeFds) != 0) {
        // The destructor does not run when a constructor throws, so the display is closed here.
        XCloseDisplay(m_display);
        throw std::runtime_error("pipe");
    }
    // Started last, since run() uses the display, the atoms and the pipe at once.
    m_thread = std::thread([this] { run(); });
}

Pinger::~Pinger() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the byte is written, so the thread woken from poll finds it at the top of its
        // loop.
        m_stop = true;
    }
    const char stop = 's';
    (void)!write(m_wakeFds[1], &stop, 1);
    m_thread.join();
    close(m_wakeFds[0]);
    close(m_wakeFds[1]);
    XCloseDisplay(m_display);
}

void Pinger::send() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = m_protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(m_ping);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stamp is the index the next line fills: the third ping carries kFirstStamp + 2.
        event.xclient.data.l[1] = long(kFirstStamp + m_pings.size());
        m_pings.push_back({Clock::now(), std::nullopt});
    }
    event.xclient.data.l[2] = long(m_window);
    XSendEvent(m_display, m_window, False, NoEventMask, &event);
    XFlush(m_display);
}

void Pinger::run() {
    auto next = Clock::now();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        if (Clock::now() >= next) {
            send();
            // Steps from the planned time, not from now, so a late thread catches up: 35 ms
            // behind, it sends four pings in successive passes.
            next += kInterval;
        }
        // Emptied before poll, because events Xlib has already queued no longer show on the
        // socket.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage || event.xclient.message_type != m_protocols ||
                Atom(event.xclient.data.l[0]) != m_ping ||
                Window(event.xclient.data.l[2]) != m_window)
                continue;
            const unsigned long stamp = (unsigned long)(event.xclient.data.l[1]) & 0xFFFFFFFFUL;
            std::lock_guard<std::mutex> lock(m_mutex);
            // The bounds keep a foreign stamp from indexing m_pings, and a repeated answer leaves
            // the first time standing.
            if (stamp >= kFirstStamp && stamp - kFirstStamp < m_pings.size() &&
                !m_pings[stamp - kFirstStamp].answered) {
                m_pings[stamp - kFirstStamp].answered = Clock::now();
                m_answeredChanged.notify_all();
            }
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
        // A negative timeout would block without end, so an overdue ping gives 0.
        poll(fds, 2, int(std::max<long long>(0, wait)));
        if (fds[1].revents & POLLIN) {
            char asked[64];
            const ssize_t n = read(m_wakeFds[0], asked, sizeof asked);
            for (ssize_t i = 0; i < n; ++i)
                if (asked[i] == 'p')
                    send();
        }
    }
}

void Pinger::pingNow() {
    const char ping = 'p';
    (void)!write(m_wakeFds[1], &ping, 1);
}

double Pinger::longestWaitMs(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = Clock::now();
    double longest = 0;
    for (size_t i = 0; i < m_pings.size(); ++i) {
        const Ping &ping = m_pings[i];
        // With pings at 0, 10 and 20 ms and from at 15, the one at 10 counts and the one at 0 does
        // not.
        const bool lastBefore = i + 1 < m_pings.size() && m_pings[i + 1].sent >= from;
        if (ping.sent > to || (ping.sent < from && !lastBefore))
            continue;
        const auto answered = ping.answered.value_or(now);
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(answered - ping.sent).count());
    }
    return longest;
}

bool Pinger::waitAnswered(Clock::time_point sentBefore, Clock::time_point deadline) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The lock is released while waiting, so run() can record answers; with no pings it returns
    // true at once.
    return m_answeredChanged.wait_until(lock, deadline, [&] {
        return std::all_of(m_pings.begin(), m_pings.end(), [&](const Ping &ping) {
            return ping.sent >= sentBefore || ping.answered.has_value();
        });
    });
}

} // namespace zib::bench
