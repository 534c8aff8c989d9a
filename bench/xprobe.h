#pragma once

// A second client on the display under test: it learns when a program's window is mapped,
// clicks through XTest, follows CLIPBOARD's owner through XFixes and reads the clipboard the
// way any other program would.

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Point {
    int x = 0;
    int y = 0;
};

class XProbe {
public:
    XProbe(); // throws std::runtime_error without a display, XFixes or XTest
    ~XProbe();
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    struct Found {
        Window window = 0;
        Clock::time_point at; // when this client learned that the window is viewable
        bool byEvent = true;  // false: seen by the periodic scan, so `at` may be late
    };
    // The first viewable window of pid that is width x height.
    std::optional<Found> waitForWindow(pid_t pid, int width, int height,
                                       Clock::time_point deadline);
    // Drops the record of windows mapped so far, so that the next wait sees only new ones.
    void forgetMapped() { m_mapped.clear(); }

    std::optional<Point> rootPosition(Window window);
    Point screenSize() const;
    void movePointer(Point at);
    void clickLeft(); // press and release, flushed at once

    // Handles events as they come until the time given.
    void runUntil(Clock::time_point until);
    // Handles whatever arrives before the deadline; false if nothing did.
    bool waitForEvents(Clock::time_point deadline);

    // Every SetSelectionOwner on CLIPBOARD counts, clearing included.
    unsigned long ownerChanges() const { return m_ownerChanges; }
    Window owner() const { return m_owner; }
    // CLIPBOARD as UTF-8 text; nullopt when nobody owns it or it offers no text.
    std::optional<std::string> readClipboard(Clock::time_point deadline);

private:
    void handle(XEvent &event);
    bool matches(Window window, pid_t pid, int width, int height);
    std::optional<Window> findIn(Window top, pid_t pid, int width, int height, int depth);

    Display *m_display = nullptr;
    Window m_root = 0;
    Window m_window = 0; // ours, the requestor of conversions
    Atom m_clipboard = 0;
    Atom m_utf8 = 0;
    Atom m_property = 0;
    Atom m_pidAtom = 0;
    int m_fixesEventBase = 0;

    std::vector<std::pair<Window, Clock::time_point>> m_mapped;
    unsigned long m_ownerChanges = 0;
    Window m_owner = 0;
    bool m_conversionDone = false;
    std::optional<std::string> m_conversion;
};

} // namespace bench
