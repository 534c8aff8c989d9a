#include "xprobe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <time.h>

namespace zib::bench {

namespace {

// Windows of other clients come and go while we look at them; a BadWindow on one of them
// only means it is gone.
int ignoreErrors(Display *, XErrorEvent *) {
    return 0;
}

constexpr auto kScanInterval = std::chrono::milliseconds(100);
constexpr int kScanDepth = 4; // root, window manager frame, its inner window, the client
constexpr int kTrayDepth = 5; // root, trayer, its panel, a socket, the icon
constexpr int kLargestIcon = 64;

} // namespace

XProbe::XProbe() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error("cannot open the display in DISPLAY");
    XSetErrorHandler(ignoreErrors);
    m_root = DefaultRootWindow(m_display);

    int fixesError = 0;
    if (!XFixesQueryExtension(m_display, &m_fixesEventBase, &fixesError))
        throw std::runtime_error("the X server has no XFixes");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest");
    if (!XDamageQueryExtension(m_display, &m_damageEventBase, &error))
        throw std::runtime_error("the X server has no DAMAGE");

    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    m_property = XInternAtom(m_display, "BENCH_CLIPBOARD", False);
    m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    m_typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    m_toolTipType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    m_window = XCreateSimpleWindow(m_display, m_root, -10, -10, 1, 1, 0, 0, 0);

    // Map notifications of the root's children, and, through the selection on each child
    // made as it is created, of the clients that a window manager reparents into frames.
    XSelectInput(m_display, m_root, SubstructureNotifyMask);
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            XSelectInput(m_display, children[i], SubstructureNotifyMask);
        XFree(children);
    }
    XFixesSelectSelectionInput(m_display, m_root, m_clipboard, XFixesSetSelectionOwnerNotifyMask);
    m_owner = XGetSelectionOwner(m_display, m_clipboard);
    XSync(m_display, False);
}

XProbe::~XProbe() {
    if (m_display) {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
}

void XProbe::handle(XEvent &event) {
    if (event.type == CreateNotify) {
        // A client's own window starts as a child of the root: followed from here, its map
        // is seen even when it happens inside a frame created too late for us to follow.
        if (event.xcreatewindow.parent == m_root) {
            XSelectInput(m_display, event.xcreatewindow.window,
                         SubstructureNotifyMask | StructureNotifyMask);
            m_damaged.erase(event.xcreatewindow.window); // an identifier used again
            // Reports the first drawing into it, once: the damage is never subtracted.
            XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
        }
    } else if (event.type == MapNotify) {
        const auto now = Clock::now();
        m_mapped.emplace_back(event.xmap.window, now);
        // A tray icon may be gone again before anyone waits for it: look at it now.
        for (pid_t pid : m_iconWatched)
            if (!m_iconMapped.count(pid) &&
                findIn(event.xmap.window, 1, [&](Window w) { return isTrayIcon(w, pid); }))
                m_iconMapped[pid] = now;
    } else if (event.type == m_damageEventBase + XDamageNotify) {
        const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
        m_damaged.emplace(damage.drawable, Clock::now());
    } else if (event.type == ConfigureNotify) {
        // A window mapped at another size becomes a match when it is resized.
        m_mapped.emplace_back(event.xconfigure.window, Clock::now());
    } else if (event.type == m_fixesEventBase + XFixesSelectionNotify) {
        const auto &fixes = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
        if (fixes.selection == m_clipboard) {
            ++m_ownerChanges;
            m_owner = fixes.owner;
        }
    } else if (event.type == SelectionNotify && event.xselection.requestor == m_window) {
        m_conversionDone = true;
        m_conversion.reset();
        if (event.xselection.property == None)
            return;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &items, &after, &data) == Success &&
            data) {
            if (type == m_utf8 || type == XA_STRING)
                m_conversion = std::string(reinterpret_cast<const char *>(data), items);
            XFree(data);
        }
    }
}

bool XProbe::waitForEvents(Clock::time_point deadline) {
    bool any = false;
    for (;;) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
            any = true;
        }
        const auto now = Clock::now();
        if (any || now >= deadline)
            return any;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        timespec timeout{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        ppoll(&fd, 1, &timeout, nullptr);
    }
}

void XProbe::runUntil(Clock::time_point until) {
    while (Clock::now() < until)
        waitForEvents(until);
}

bool XProbe::matches(Window window, pid_t pid, int width, int height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return false;
    if (attributes.map_state != IsViewable || attributes.width != width ||
        attributes.height != height)
        return false;
    return ownedBy(window, pid);
}

std::vector<long> XProbe::longs(Window window, Atom property, Atom type, long most) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(m_display, window, property, 0, most, False, type, &actual, &format,
                           &items, &after, &data) == Success &&
        data && format == 32) {
        const long *first = reinterpret_cast<const long *>(data);
        values.assign(first, first + items);
    }
    if (data)
        XFree(data);
    return values;
}

bool XProbe::ownedBy(Window window, pid_t pid) {
    return longs(window, m_pidAtom, XA_CARDINAL, 1) == std::vector<long>{long(pid)};
}

bool XProbe::isToolTip(Window window) {
    const std::vector<long> types = longs(window, m_typeAtom, XA_ATOM, 16);
    return std::find(types.begin(), types.end(), long(m_toolTipType)) != types.end();
}

bool XProbe::insideTray(Window window) {
    for (;;) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &rootReturn, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == 0 || parent == m_root)
            return false;
        XClassHint hint{nullptr, nullptr};
        bool tray = false;
        if (XGetClassHint(m_display, parent, &hint)) {
            tray = (hint.res_name && std::strcmp(hint.res_name, "trayer") == 0) ||
                   (hint.res_class && std::strcmp(hint.res_class, "trayer") == 0);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (tray)
            return true;
        window = parent;
    }
}

bool XProbe::isTrayIcon(Window window, pid_t pid) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return false;
    // Qt makes its icon window override-redirect; the tray it is docked in tells it apart.
    return attributes.map_state == IsViewable && attributes.width <= kLargestIcon &&
           attributes.height <= kLargestIcon && ownedBy(window, pid) && insideTray(window);
}

std::optional<Window> XProbe::findIn(Window top, int depth,
                                     const std::function<bool(Window)> &match) {
    if (top != m_root && match(top))
        return top;
    if (depth == 0)
        return std::nullopt;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, top, &rootReturn, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = count; i-- > 0 && !found;) // topmost first
        found = findIn(children[i], depth - 1, match);
    if (children)
        XFree(children);
    return found;
}

std::optional<Window> XProbe::findIn(Window top, pid_t pid, int width, int height, int depth) {
    return findIn(top, depth, [&](Window w) { return matches(w, pid, width, height); });
}

void XProbe::watchTrayIcon(pid_t pid) {
    m_iconMapped.erase(pid);
    m_iconWatched.push_back(pid);
}

std::optional<Clock::time_point> XProbe::trayIconMapped(pid_t pid) const {
    const auto it = m_iconMapped.find(pid);
    return it == m_iconMapped.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Clock::time_point> XProbe::firstDamage(Window window) const {
    const auto it = m_damaged.find(window);
    return it == m_damaged.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Box> XProbe::boxOf(Window window) {
    XWindowAttributes attributes;
    const auto at = rootPosition(window);
    if (!at || !XGetWindowAttributes(m_display, window, &attributes))
        return std::nullopt;
    return Box{*at, attributes.width, attributes.height};
}

std::optional<Box> XProbe::trayIcon(pid_t pid) {
    const auto found = findIn(m_root, kTrayDepth, [&](Window w) { return isTrayIcon(w, pid); });
    return found ? boxOf(*found) : std::nullopt;
}

std::optional<Box> XProbe::popup(pid_t pid) {
    // The menu, not the icon's tooltip, which is also a viewable override-redirect window.
    const auto found = findIn(m_root, 1, [&](Window w) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, w, &attributes) && attributes.override_redirect &&
               attributes.map_state == IsViewable && ownedBy(w, pid) && !isToolTip(w);
    });
    return found ? boxOf(*found) : std::nullopt;
}

bool XProbe::viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

bool XProbe::waitUntil(const std::function<bool()> &condition, Clock::time_point deadline) {
    for (;;) {
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        // Events wake the wait at once; the short bound catches changes that send none here.
        waitForEvents(std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
    }
}

std::optional<XProbe::Found> XProbe::waitForWindow(pid_t pid, int width, int height,
                                                   Clock::time_point deadline) {
    auto nextScan = Clock::now() + kScanInterval;
    for (;;) {
        // A frame mapped after its client makes the client viewable too: look below it.
        const auto mapped = std::move(m_mapped);
        m_mapped.clear();
        for (const auto &[window, at] : mapped) {
            if (auto found = findIn(window, pid, width, height, kScanDepth - 1))
                return Found{*found, at, true};
        }
        const auto now = Clock::now();
        if (now >= nextScan) {
            if (auto found = findIn(m_root, pid, width, height, kScanDepth)) {
                // The scan's round trips may have queued the very notification that made
                // the window viewable; then the scan saw the map as it happened.
                while (XEventsQueued(m_display, QueuedAlready)) {
                    XEvent event;
                    XNextEvent(m_display, &event);
                    handle(event);
                }
                for (const auto &[window, at] : m_mapped) {
                    if (findIn(window, pid, width, height, kScanDepth - 1) == found)
                        return Found{*found, at, true};
                }
                return Found{*found, now, false};
            }
            nextScan = now + kScanInterval;
        }
        if (now >= deadline)
            return std::nullopt;
        waitForEvents(std::min(deadline, nextScan));
    }
}

std::optional<Point> XProbe::rootPosition(Window window) {
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return Point{x, y};
}

Point XProbe::screenSize() const {
    const int screen = DefaultScreen(m_display);
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

void XProbe::movePointer(Point at) {
    XTestFakeMotionEvent(m_display, -1, at.x, at.y, CurrentTime);
    XSync(m_display, False);
}

void XProbe::click(unsigned int button) {
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XFlush(m_display);
}

void XProbe::focus(Window window) {
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

void XProbe::pressKey(unsigned long keysym, bool control) {
    const KeyCode controlKey = XKeysymToKeycode(m_display, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(m_display, keysym);
    if (control)
        XTestFakeKeyEvent(m_display, controlKey, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(m_display, controlKey, False, CurrentTime);
    XSync(m_display, False);
}

std::optional<std::string> XProbe::readClipboard(Clock::time_point deadline) {
    m_conversionDone = false;
    m_conversion.reset();
    XConvertSelection(m_display, m_clipboard, m_utf8, m_property, m_window, CurrentTime);
    XFlush(m_display);
    while (!m_conversionDone && Clock::now() < deadline)
        waitForEvents(deadline);
    return m_conversionDone ? m_conversion : std::nullopt;
}

} // namespace zib::bench
