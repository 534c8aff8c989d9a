#pragma once

// The keeper's Wayland side: the compositor's selection, set and served without a window
// through the clipboard-control protocol (ext_data_control_manager_v1, or the wlroots one it
// grew from, zwlr_data_control_manager_v1). Compositors that offer neither (GNOME's, weston)
// take a selection only with the serial of an input focus, as wl-copy does: there the keeper
// maps a window of one clear pixel, sets the selection once the keyboard's focus comes to it,
// and closes it. The compositor keeps serving the selection from the keeper afterwards.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_data_device;
struct wl_data_device_manager;
struct wl_data_source;
struct wl_display;
struct wl_keyboard;
struct wl_proxy;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;

namespace zib::clipkeeper {

class WaylandSide {
public:
    // Serves `utf8` as text; STRING only when `latin1` holds it. `mark` is a type no other
    // program offers; a selection that carries it is the keeper's own text coming back.
    // `windowless`: the clipboard control alone, never a window of the keeper's.
    WaylandSide(std::string utf8, std::optional<std::string> latin1, std::string mark,
                bool windowless);
    ~WaylandSide();
    WaylandSide(const WaylandSide &) = delete;
    WaylandSide &operator=(const WaylandSide &) = delete;

    // Connects and learns what the compositor offers. Nothing once connected; otherwise why
    // not, in a few words.
    std::optional<std::string> connect();
    // True when the compositor offers clipboard control; without it the keeper sets the
    // selection from a window of its own.
    bool offersControl() const { return m_manager != nullptr; }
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

    // The interfaces of one of the two clipboard-control protocols; they share their
    // requests and events, in the same order.
    struct Protocol;

    // For the protocol's callbacks.
    void sendText(const char *mimeType, int fd);
    void cancelled(wl_proxy *source);
    void end();
    void newOffer(wl_proxy *offer);
    void offered(wl_proxy *offer, const char *mimeType);
    void selection(wl_proxy *offer);
    void dropOffer(wl_proxy *offer);
    // The ordinary data device's and the focus window's.
    void seatCapabilities(uint32_t capabilities);
    void keyboardEntered(wl_surface *surface, uint32_t serial);
    void focusWindowConfigured(uint32_t serial);
    void focusSourceCancelled(wl_data_source *source);

private:
    void destroy();
    std::optional<std::string> takeThroughControl();
    std::optional<std::string> takeThroughFocus();
    // Nothing once the compositor has answered that the selection is the keeper's; otherwise
    // why it is not, `refused` when the compositor ended the connection.
    std::optional<std::string> confirmSelection(const char *refused);
    // Dispatches events until `done` says so, the deadline passes or the connection fails.
    template <typename Done> bool dispatchUntil(Done done, std::chrono::milliseconds wait);
    bool openFocusWindow();
    void closeFocusWindow();
    // A new source with the text's types and the keeper's own mark, made the selection.
    void offerSource();
    template <typename Put> void offerTypes(Put put);

    struct Offer {
        wl_proxy *offer;
        bool echo; // it carries the keeper's mark: the bridge's copy of the keeper's text
    };

    std::string m_utf8;
    std::optional<std::string> m_latin1;
    std::string m_marker; // a type no other program offers: this keeper's own
    bool m_windowless;
    std::vector<Offer> m_offers;
    int m_retakes = 0;
    std::chrono::steady_clock::time_point m_lastTaken;
    bool m_ended = false; // the device or the connection is gone
    wl_display *m_display = nullptr;
    wl_proxy *m_registry = nullptr;
    wl_proxy *m_seat = nullptr;
    wl_proxy *m_manager = nullptr;
    wl_proxy *m_device = nullptr;
    wl_proxy *m_source = nullptr;
    const Protocol *m_protocol = nullptr;
    bool m_holds = false;
    bool m_reading = false;

    // The ordinary way, where no clipboard control is offered.
    wl_data_device_manager *m_dataDeviceManager = nullptr;
    wl_compositor *m_compositor = nullptr;
    wl_shm *m_shm = nullptr;
    xdg_wm_base *m_windowManagerBase = nullptr;
    wl_data_device *m_dataDevice = nullptr;
    wl_data_source *m_focusSource = nullptr;
    wl_keyboard *m_keyboard = nullptr;
    bool m_capabilitiesKnown = false;
    wl_surface *m_focusSurface = nullptr;
    xdg_surface *m_focusXdgSurface = nullptr;
    xdg_toplevel *m_focusToplevel = nullptr;
    wl_buffer *m_focusBuffer = nullptr;
    bool m_focusShown = false;
    std::optional<uint32_t> m_focusSerial;

    friend struct Registry;
};

} // namespace zib::clipkeeper
