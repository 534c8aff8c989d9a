#pragma once

// The connection to $WAYLAND_DISPLAY that each way of typing opens: the last object to go,
// after every object made on it.

#include <wayland-client.h>

namespace zib::typing {

class WaylandConnection {
public:
    WaylandConnection() : m_display(wl_display_connect(nullptr)) {}
    ~WaylandConnection() {
        if (m_display)
            wl_display_disconnect(m_display);
    }
    WaylandConnection(const WaylandConnection &) = delete;
    WaylandConnection &operator=(const WaylandConnection &) = delete;
    wl_display *get() const { return m_display; }

private:
    wl_display *m_display;
};

} // namespace zib::typing
