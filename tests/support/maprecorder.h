#pragma once

// The order in which windows were mapped and docked, as the X server sent it, so a test
// compares what came first without racing the program at one moment.

#include "xsession.h"

#include <QString>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zib::e2e {

class MapRecorder {
public:
    // Watches the display from now on: maps and reparents of the root's children, and the maps
    // of every window made on the root after this (a tray icon, once docked, among them).
    explicit MapRecorder(const QString &display);
    ~MapRecorder();
    MapRecorder(const MapRecorder &) = delete;
    MapRecorder &operator=(const MapRecorder &) = delete;

    // Where in the order a window was first mapped, or first taken from the root by another
    // client (a tray docking it); nullopt when not seen yet.
    std::optional<std::size_t> firstMapped(WindowId window) const;
    std::optional<std::size_t> firstDocked(WindowId window) const;
    // The first map of the window or of the frame that holds it, as top is.
    std::optional<std::size_t> firstShown(WindowId window, WindowId top) const;
    // A tray icon's first map, or where that was missed, its docking.
    std::optional<std::size_t> firstInTray(WindowId icon) const;
    // When the recorder read the event at index.
    std::chrono::steady_clock::time_point readAt(std::size_t index) const;

private:
    enum class Kind { Mapped, Reparented };
    struct Event {
        Kind kind;
        WindowId window;
        std::chrono::steady_clock::time_point readAt;
    };
    void run();
    std::optional<std::size_t> first(Kind kind, WindowId window) const;

    void *m_display = nullptr;
    int m_stop[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::thread m_thread;
};

} // namespace zib::e2e
