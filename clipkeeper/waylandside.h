#pragma once

// The keeper's Wayland side: the compositor's selection, set and served without a window
// through the clipboard-control protocol (ext_data_control_manager_v1, or the wlroots one it
// grew from, zwlr_data_control_manager_v1). Compositors that offer neither (GNOME's, weston)
// take a selection only with the serial of an input focus, as wl-copy does: there the keeper
// maps a window of one clear pixel, sets the selection once the keyboard's focus comes to it,
// and closes it. The compositor keeps serving the selection from the keeper afterwards.

#include "clipkeeper/handoff.h"
#include "clipkeeper/waylandobjects.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zib::clipkeeper {

class WaylandSide {
public:
    // Serves `data`: a UTF-8 text under the text types (STRING only where Latin-1 holds it),
    // or a PNG picture as image/png alone. `mark` is a type no other program offers; a
    // selection that carries it is the keeper's own copy coming back. `windowless`: the
    // clipboard control alone, never a window of the keeper's.
    WaylandSide(std::string data, Payload payload, std::string mark, bool windowless);
    ~WaylandSide();
    WaylandSide(const WaylandSide &) = delete;
    WaylandSide &operator=(const WaylandSide &) = delete;

    // Connects and learns what the compositor offers. Nothing once connected; otherwise why
    // not, in a few words.
    std::optional<std::string> connect();
    // True when the compositor offers clipboard control; without it the keeper sets the
    // selection from a window of its own.
    bool offersControl() const { return bool(m_manager); }
    // After a connect() that succeeded: makes the text the seat's selection. Nothing once the
    // compositor has it; otherwise why it does not, in a few words.
    std::optional<std::string> take();

    // True while the selection is the keeper's: until another client sets one, the
    // compositor ends the device, or the connection goes.
    bool holds() const { return m_holds; }
    // When the keeper last made its text the selection.
    std::chrono::steady_clock::time_point lastTaken() const { return m_lastTaken; }

    // Takes in whatever the compositor sent before now: after a loss, an echo may follow.
    void settle();

    // One turn of a poll loop: before(), then poll on fd() for reading, then after().
    int fd() const;
    void before();
    void after(bool readable);

private:
    // The window a compositor without clipboard control focuses: one clear pixel.
    struct FocusWindow {
        wayland::Buffer buffer;
        wayland::Surface surface;
        std::unique_ptr<wayland::XdgSurface> xdgSurface;
        std::unique_ptr<wayland::Toplevel> toplevel;
        bool shown = false;
    };

    void global(wl_registry *registry, uint32_t name, const char *interface);
    std::optional<std::string> takeThroughControl();
    std::optional<std::string> takeThroughFocus();
    // Nothing once the compositor has answered that the selection is the keeper's; otherwise
    // why it is not, `refused` when the compositor ended the connection.
    std::optional<std::string> confirmSelection(const char *refused);
    // Dispatches events until `done` says so, the deadline passes or the connection fails.
    template <typename Done> bool dispatchUntil(Done done, std::chrono::milliseconds wait);
    bool openFocusWindow();
    void focusWindowConfigured(uint32_t serial);
    // A new source with the text's types and the keeper's own mark, made the selection.
    void offerSource();
    template <typename Put> void offerTypes(Put put);
    wayland::SourceHandlers sourceHandlers(std::function<void()> cancelled);
    void sendData(const char *mimeType, int fd);
    void selection(wl_proxy *offer);
    void dropOffer(wl_proxy *offer);
    void end();

    std::string m_data; // UTF-8 text, or a PNG file
    Payload m_payload;
    std::optional<std::string> m_latin1; // a text's, where it has one
    std::string m_marker;                // a type no other program offers: this keeper's own
    bool m_windowless;
    int m_retakes = 0;
    std::chrono::steady_clock::time_point m_lastTaken;
    bool m_ended = false; // the device or the connection is gone
    bool m_holds = false;
    bool m_reading = false;

    // Declared in the order they are made: each goes before the connection it was made on.
    wayland::Display m_display;
    std::unique_ptr<wayland::Registry> m_registry;
    std::unique_ptr<wayland::Seat> m_seat;
    wayland::ControlManager m_manager;
    std::unique_ptr<wayland::ControlDevice> m_device;
    std::vector<std::unique_ptr<wayland::ControlOffer>> m_offers;
    std::unique_ptr<wayland::ControlSource> m_source;

    // The ordinary way, where no clipboard control is offered.
    wayland::DataDeviceManager m_dataDeviceManager;
    wayland::Compositor m_compositor;
    wayland::Shm m_shm;
    std::unique_ptr<wayland::WindowManagerBase> m_windowManagerBase;
    std::unique_ptr<wayland::DataDevice> m_dataDevice;
    std::unique_ptr<wayland::Keyboard> m_keyboard;
    bool m_capabilitiesKnown = false;
    std::unique_ptr<FocusWindow> m_focusWindow;
    std::unique_ptr<wayland::DataSource> m_focusSource;
    std::optional<uint32_t> m_focusSerial;
};

} // namespace zib::clipkeeper
