#pragma once

// Asks a window for _NET_WM_PING every 10 ms from a connection and a thread of its own, and
// keeps when each ask was sent and answered. A Qt program answers a ping on the thread that
// handles its window's events, so the wait for an answer is how long that thread was busy.

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zib::bench {

class Pinger {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kInterval = std::chrono::milliseconds(10);

    explicit Pinger(Window window); // throws std::runtime_error without a display
    ~Pinger();
    Pinger(const Pinger &) = delete;
    Pinger &operator=(const Pinger &) = delete;

    // One more ping at once, besides the regular ones: after an X request flushed and synced
    // on another connection, it reaches the window after what that request made.
    void pingNow();
    // The longest wait of the pings sent from `from` to `to`, the one sent last before `from`
    // included; a ping not answered yet counts until now. In milliseconds.
    double longestWaitMs(Clock::time_point from, Clock::time_point to) const;
    // Waits until every ping sent before `sentBefore` is answered; false at the deadline.
    bool waitAnswered(Clock::time_point sentBefore, Clock::time_point deadline) const;

private:
    struct Ping {
        Clock::time_point sent;
        std::optional<Clock::time_point> answered;
    };
    void run();
    void send();

    Display *m_display = nullptr;
    Window m_window = 0;
    Atom m_protocols = 0, m_ping = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_answeredChanged;
    std::vector<Ping> m_pings;
    bool m_stop = false;
    int m_wakeFds[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace zib::bench
