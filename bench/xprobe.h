#pragma once

// A second client on the display under test: it learns when a program's windows are mapped
// and first drawn, clicks through XTest, follows CLIPBOARD's owner through XFixes and reads
// the clipboard the way any other program would.

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace zib::bench {

using Clock = std::chrono::steady_clock;

struct Point {
    int x = 0;
    int y = 0;
};

struct Box {
    Point at; // on the root
    int width = 0;
    int height = 0;
    Point centre() const { return {at.x + width / 2, at.y + height / 2}; }
};

class XProbe {
public:
    XProbe(); // throws std::runtime_error without a display, XFixes, XTest or DAMAGE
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

    // From now on, the first time a window of pid is viewable inside the tray is recorded.
    void watchTrayIcon(pid_t pid);
    std::optional<Clock::time_point> trayIconMapped(pid_t pid) const;
    // When the window was first drawn into after this client saw it created; nullopt if not.
    std::optional<Clock::time_point> firstDamage(Window window) const;

    // The viewable tray icon of pid, and its viewable pop-up (override-redirect) window.
    std::optional<Box> trayIcon(pid_t pid);
    std::optional<Box> popup(pid_t pid);
    bool viewable(Window window);
    // Handles events until the condition holds (checked after each batch) or the deadline.
    bool waitUntil(const std::function<bool()> &condition, Clock::time_point deadline);

    std::optional<Point> rootPosition(Window window);
    Point screenSize() const;
    void movePointer(Point at);
    void click(unsigned int button); // press and release, flushed at once
    void clickLeft() { click(1); }
    void focus(Window window); // gives it the keyboard focus
    // Presses and lets go of a key (a keysym), with Control held when asked; returns once the
    // server has taken the events.
    void pressKey(unsigned long keysym, bool control = false);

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
    // A property of 32-bit items, as X hands them to a client (in longs); empty if unset.
    std::vector<long> longs(Window window, Atom property, Atom type, long most);
    bool ownedBy(Window window, pid_t pid);
    bool isToolTip(Window window);
    bool matches(Window window, pid_t pid, int width, int height);
    bool isTrayIcon(Window window, pid_t pid);
    bool insideTray(Window window);
    std::optional<Window> findIn(Window top, int depth, const std::function<bool(Window)> &match);
    std::optional<Window> findIn(Window top, pid_t pid, int width, int height, int depth);
    std::optional<Box> boxOf(Window window);

    Display *m_display = nullptr;
    Window m_root = 0;
    Window m_window = 0; // ours, the requestor of conversions
    Atom m_clipboard = 0;
    Atom m_utf8 = 0;
    Atom m_property = 0;
    Atom m_pidAtom = 0;
    Atom m_typeAtom = 0, m_toolTipType = 0;
    int m_fixesEventBase = 0;
    int m_damageEventBase = 0;

    std::vector<std::pair<Window, Clock::time_point>> m_mapped;
    std::map<Window, Clock::time_point> m_damaged; // first damage of each window
    std::map<pid_t, Clock::time_point> m_iconMapped;
    std::vector<pid_t> m_iconWatched;
    unsigned long m_ownerChanges = 0;
    Window m_owner = 0;
    bool m_conversionDone = false;
    std::optional<std::string> m_conversion;
};

} // namespace zib::bench
