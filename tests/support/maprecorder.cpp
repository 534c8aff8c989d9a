#include "maprecorder.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <stdexcept>

#include <poll.h>
#include <unistd.h>

namespace zib::e2e {

namespace {

// A window may be gone before its selection reaches the server.
int ignoreErrors(Display *, XErrorEvent *) {
    return 0;
}

} // namespace

MapRecorder::MapRecorder(const QString &display) {
    Display *dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!dpy)
        throw std::runtime_error("cannot open display " + display.toStdString());
    if (pipe(m_stop) != 0) {
        XCloseDisplay(dpy);
        throw std::runtime_error("no pipe");
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    m_display = dpy;
    m_thread = std::thread([this] { run(); });
}

MapRecorder::~MapRecorder() {
    (void)!write(m_stop[1], "x", 1);
    m_thread.join();
    XCloseDisplay(static_cast<Display *>(m_display));
    close(m_stop[0]);
    close(m_stop[1]);
}

void MapRecorder::run() {
    Display *dpy = static_cast<Display *>(m_display);
    const Window root = DefaultRootWindow(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                // Its own maps, wherever it is docked later.
                XSelectInput(dpy, event.xcreatewindow.window, StructureNotifyMask);
                XFlush(dpy);
            }
            const auto now = std::chrono::steady_clock::now();
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (event.type == MapNotify)
                m_events.push_back({Kind::Mapped, event.xmap.window, now});
            if (event.type == ReparentNotify && event.xreparent.event == root &&
                event.xreparent.parent != root)
                m_events.push_back({Kind::Reparented, event.xreparent.window, now});
        }
        pollfd fds[] = {{ConnectionNumber(dpy), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
    }
}

std::optional<std::size_t> MapRecorder::first(Kind kind, WindowId window) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = 0; i < m_events.size(); ++i)
        if (m_events[i].kind == kind && m_events[i].window == window)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> MapRecorder::firstMapped(WindowId window) const {
    return first(Kind::Mapped, window);
}

std::optional<std::size_t> MapRecorder::firstDocked(WindowId window) const {
    return first(Kind::Reparented, window);
}

std::optional<std::size_t> MapRecorder::firstShown(WindowId window, WindowId top) const {
    const auto own = firstMapped(window);
    const auto frame = firstMapped(top);
    if (own && frame)
        return std::min(*own, *frame);
    return own ? own : frame;
}

std::optional<std::size_t> MapRecorder::firstInTray(WindowId icon) const {
    const auto mapped = firstMapped(icon);
    return mapped ? mapped : firstDocked(icon);
}

std::chrono::steady_clock::time_point MapRecorder::readAt(std::size_t index) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.at(index).readAt;
}

} // namespace zib::e2e
