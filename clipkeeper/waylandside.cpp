/*
 * Puts a text or a PNG picture on a Wayland seat's selection and answers the pastes that follow.
 * connect() binds the globals, and take() then goes through the control protocol if one was bound,
 * or else through a tiny window and the serial of its keyboard focus. Both ways set m_holds as
 * soon as they ask for the selection and let a round trip confirm it. After that, events do the
 * work: before() and after() dispatch them around the caller's poll, and the handlers write paste
 * data, note a lost selection or take it back from an echo.
 */
#include "clipkeeper/waylandside.h"

#include "clipkeeper/report.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zib::clipkeeper {

namespace {

// The longest a reader may take over one paste before the keeper gives up on it.
constexpr auto kSendWait = std::chrono::seconds(5);
// How long the compositor may take to say what the seat has, and to focus the keeper's window.
constexpr auto kFocusWait = std::chrono::milliseconds(3000);
// How often the keeper takes the selection back from an echo of its own text.
constexpr int kMostRetakes = 3;

// STRING is not in this list because it depends on the text: offerTypes() adds it when there is a
// Latin-1 form.
const char *const kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT"};

// Version 1 is one that any advertised global supports, so requests and events added in later
// versions must not be counted on here.
template <typename T> T *bind(wl_registry *registry, uint32_t name, const wl_interface &interface) {
    return static_cast<T *>(wl_registry_bind(registry, name, &interface, 1));
}

} // namespace

// Members initialise in the order they are declared, so m_data must stay ahead of m_latin1, which
// is converted from it after the argument has been moved away.
WaylandSide::WaylandSide(std::string data, Payload payload, std::string mark, bool windowless)
    : m_data(std::move(data)), m_payload(payload),
      m_latin1(payload == Payload::Text ? latin1FromUtf8(m_data) : std::nullopt),
      m_marker(std::move(mark)), m_windowless(windowless) {}

// A read announced by before() must be given up before the connection closes. This body runs while
// m_display is still alive.
WaylandSide::~WaylandSide() {
    if (m_reading)
        wl_display_cancel_read(m_display.get());
}

void WaylandSide::global(wl_registry *registry, uint32_t name, const char *interface) {
    const auto is = [interface](const wl_interface &known) {
        return std::strcmp(interface, known.name) == 0;
    };
    // The first seat wins; a second one is ignored, and so are repeats of the other plain globals
    // below.
    if (is(wl_seat_interface)) {
        if (!m_seat)
            m_seat =
                std::make_unique<wayland::Seat>(bind<wl_seat>(registry, name, wl_seat_interface));
    } else if (is(wl_data_device_manager_interface)) {
        if (!m_dataDeviceManager)
            m_dataDeviceManager.reset(
                bind<wl_data_device_manager>(registry, name, wl_data_device_manager_interface));
    } else if (is(wl_compositor_interface)) {
        if (!m_compositor)
            m_compositor.reset(bind<wl_compositor>(registry, name, wl_compositor_interface));
    } else if (is(wl_shm_interface)) {
        if (!m_shm)
            m_shm.reset(bind<wl_shm>(registry, name, wl_shm_interface));
    } else if (is(xdg_wm_base_interface)) {
        if (!m_windowManagerBase)
            m_windowManagerBase = std::make_unique<wayland::WindowManagerBase>(
                bind<xdg_wm_base>(registry, name, xdg_wm_base_interface));
    } else {
        // The position in kControlProtocols is the rank, an earlier entry being preferred. With
        // entry 1 bound, the arrival of entry 0 fails the address test and replaces it; with entry
        // 0 bound, entry 1 or a second entry 0 returns early.
        for (const auto &protocol : wayland::kControlProtocols) {
            if (!is(*protocol.manager))
                continue;
            // A later global of the standard protocol takes the place of the wlroots one.
            if (m_manager && m_manager.protocol() <= &protocol)
                return;
            m_manager.bind(registry, name, protocol);
        }
    }
}

std::optional<std::string> WaylandSide::connect() {
    if (!m_display.connect()) {
        const char *name = std::getenv("WAYLAND_DISPLAY");
        return std::string("cannot reach the Wayland display ") + (name ? name : "");
    }
    m_registry = std::make_unique<wayland::Registry>(
        m_display.get(), [this](wl_registry *registry, uint32_t name, const char *interface) {
            global(registry, name, interface);
        });
    // The registry announces its globals before it answers this round trip, so the members are
    // filled once it returns.
    if (wl_display_roundtrip(m_display.get()) < 0)
        return std::string("the Wayland display closed the connection");
    // The seat alone is required here, as both ways need it. The other globals matter to one way
    // or the other and are checked in take().
    if (!m_seat)
        return std::string("the compositor has no seat");
    return std::nullopt;
}

std::optional<std::string> WaylandSide::take() {
    if (m_manager)
        return takeThroughControl();
    if (m_windowless)
        return std::string("the compositor offers no clipboard control, and the copy waits for "
                           "zib's window to have the focus");
    return takeThroughFocus();
}

std::optional<std::string> WaylandSide::takeThroughControl() {
    wayland::DeviceHandlers handlers;
    // An offer is announced before the selection event that names it. It is kept here so that
    // selection() can find it by its proxy and ask whether it carried the mark.
    handlers.dataOffer = [this](wl_proxy *offer) {
        m_offers.push_back(std::make_unique<wayland::ControlOffer>(offer, m_marker));
    };
    handlers.selection = [this](wl_proxy *offer) { selection(offer); };
    handlers.finished = [this] { end(); };
    // The keeper serves the clipboard alone, so a primary selection's offer is just released.
    handlers.primarySelection = [this](wl_proxy *offer) { dropOffer(offer); };
    m_device = std::make_unique<wayland::ControlDevice>(m_manager.getDevice(m_seat->get()),
                                                        std::move(handlers));
    offerSource();
    return confirmSelection("the compositor refused the clipboard control");
}

// Expects m_holds to be true already. The round trip dispatches events, so a cancel or an end of
// the device clears the flag before it is read below.
std::optional<std::string> WaylandSide::confirmSelection(const char *refused) {
    // The compositor answers in order: an error, or a cancel, comes before the round trip's end.
    if (wl_display_roundtrip(m_display.get()) < 0) {
        m_holds = false;
        return std::string(refused) + " (error " +
               std::to_string(wl_display_get_error(m_display.get())) + ")";
    }
    if (!m_holds)
        return std::string("the compositor gave the clipboard to another program at once");
    return std::nullopt;
}

std::optional<std::string> WaylandSide::takeThroughFocus() {
    if (!m_dataDeviceManager || !m_compositor || !m_shm || !m_windowManagerBase)
        return std::string("the compositor offers no clipboard control "
                           "(ext_data_control_manager_v1 or zwlr_data_control_manager_v1), "
                           "nor the windows (xdg_wm_base) a focused client sets it from");
    m_seat->listen([this](uint32_t capabilities) {
        m_capabilitiesKnown = true;
        // Capabilities may be announced more than once; the keyboard is made the first time and
        // kept. It exists before the window opens, so the window's focus event cannot be missed.
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard)
            m_keyboard = std::make_unique<wayland::Keyboard>(
                wl_seat_get_keyboard(m_seat->get()), [this](wl_surface *surface, uint32_t serial) {
                    if (surface && m_focusWindow && surface == m_focusWindow->surface.get())
                        m_focusSerial = serial;
                });
    });
    m_dataDevice = std::make_unique<wayland::DataDevice>(
        wl_data_device_manager_get_data_device(m_dataDeviceManager.get(), m_seat->get()));
    // The flag tells a seat without a keyboard from a compositor that has not answered yet; each
    // gets its own message.
    if (!dispatchUntil([this] { return m_capabilitiesKnown; }, kFocusWait))
        return std::string("the compositor did not say what its seat has");
    if (!m_keyboard)
        return std::string("the compositor offers no clipboard control, and its seat has no "
                           "keyboard whose focus would let the keeper set the clipboard");
    if (!openFocusWindow())
        return std::string("cannot make the window the keyboard's focus would come to");
    const bool focused = dispatchUntil([this] { return m_focusSerial.has_value(); }, kFocusWait);
    if (focused) {
        m_focusSource = std::make_unique<wayland::DataSource>(
            wl_data_device_manager_create_data_source(m_dataDeviceManager.get()),
            sourceHandlers([this] {
                m_focusSource.reset();
                m_holds = false;
            }));
        offerTypes([this](const char *type) { wl_data_source_offer(m_focusSource->get(), type); });
        // The compositor takes a selection here only with the serial of an input event, hence the
        // wait for focus. This way hooks up no selection() handler, so a selection lost later is
        // not taken back.
        wl_data_device_set_selection(m_dataDevice->get(), m_focusSource->get(), *m_focusSerial);
        m_holds = true;
        m_lastTaken = std::chrono::steady_clock::now();
    }
    // The selection stays the keeper's once set; the window has done its part.
    m_focusWindow.reset();
    if (!focused)
        return std::string("the compositor offers no clipboard control, and gave the keeper's "
                           "window no keyboard focus to set the clipboard with");
    return confirmSelection("the compositor refused the clipboard");
}

template <typename Done>
bool WaylandSide::dispatchUntil(Done done, std::chrono::milliseconds wait) {
    // The deadline is fixed once and each turn polls for what is left of it, so a stream of
    // unrelated events or signals cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (m_ended)
            return false;
        // The cast drops fractions: with 0.4 ms left the count is 0 and the wait ends, rather than
        // spinning on polls of zero length.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        before();
        pollfd descriptor{fd(), POLLIN, 0};
        const int ready = poll(&descriptor, 1, int(left.count()));
        if (ready < 0 && errno != EINTR) {
            after(false);
            return false;
        }
        // A hang-up or an error counts as readable, so that the read meets the failure and ends
        // the side. A timeout or an interrupted poll cancels the read instead.
        after(ready > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR)));
    }
    return true;
}

bool WaylandSide::openFocusWindow() {
    // One clear pixel: the window must show for the compositor to focus it.
    const int memory = memfd_create("zib-clipkeeper", MFD_CLOEXEC);
    if (memory < 0)
        return false;
    // One ARGB8888 pixel takes four bytes, which is also the stride of a row one pixel wide.
    // ftruncate() fills them with zeros, so alpha is 0 and the pixel is transparent without the
    // memory ever being mapped.
    constexpr int kBytes = 4;
    if (ftruncate(memory, kBytes) != 0) {
        close(memory);
        return false;
    }
    auto window = std::make_unique<FocusWindow>();
    wl_shm_pool *pool = wl_shm_create_pool(m_shm.get(), memory, kBytes);
    window->buffer.reset(wl_shm_pool_create_buffer(pool, 0, 1, 1, kBytes, WL_SHM_FORMAT_ARGB8888));
    // The buffer keeps the pool's memory in use after the pool is destroyed, and libwayland
    // duplicated the descriptor when it queued the request, so both can go now.
    wl_shm_pool_destroy(pool);
    close(memory);

    window->surface.reset(wl_compositor_create_surface(m_compositor.get()));
    window->xdgSurface = std::make_unique<wayland::XdgSurface>(
        xdg_wm_base_get_xdg_surface(m_windowManagerBase->get(), window->surface.get()),
        [this](uint32_t serial) { focusWindowConfigured(serial); });
    window->toplevel =
        std::make_unique<wayland::Toplevel>(xdg_surface_get_toplevel(window->xdgSurface->get()));
    xdg_toplevel_set_title(window->toplevel->get(), "zib");
    xdg_toplevel_set_app_id(window->toplevel->get(), "zib");
    // The first commit has no buffer: the compositor answers it with a configure.
    wl_surface_commit(window->surface.get());
    // No event is dispatched between the first commit and this line, so focusWindowConfigured()
    // finds the window in place when the configure comes.
    m_focusWindow = std::move(window);
    return true;
}

void WaylandSide::focusWindowConfigured(uint32_t serial) {
    FocusWindow &window = *m_focusWindow;
    xdg_surface_ack_configure(window.xdgSurface->get(), serial);
    // The pixel is attached at the first configure, since xdg-shell forbids a buffer before it.
    // Later configures need just the acknowledgement and a commit, in that order.
    if (!window.shown) {
        window.shown = true;
        wl_surface_attach(window.surface.get(), window.buffer.get(), 0, 0);
        wl_surface_damage(window.surface.get(), 0, 0, 1, 1);
    }
    wl_surface_commit(window.surface.get());
}

template <typename Put> void WaylandSide::offerTypes(Put put) {
    if (m_payload == Payload::Png) {
        put(kPngType); // the picture alone, never a text with it
    } else {
        for (const char *type : kTextTypes)
            put(type);
        // A text such as "café" fits Latin-1 and gains STRING; one with a euro sign does not fit
        // and goes without.
        if (m_latin1)
            put("STRING");
    }
    // The mark goes with texts and pictures alike; it is how selection() knows the keeper's own
    // copy when it returns.
    put(m_marker.c_str());
}

// Both kinds of source send the same data. They differ in what a cancel must release, so the
// caller passes that part.
wayland::SourceHandlers WaylandSide::sourceHandlers(std::function<void()> cancelled) {
    return {[this](const char *mimeType, int fd) { sendData(mimeType, fd); }, std::move(cancelled)};
}

void WaylandSide::offerSource() {
    auto source =
        std::make_unique<wayland::ControlSource>(m_manager.createSource(), sourceHandlers([this] {
                                                     m_source.reset();
                                                     m_holds = false;
                                                 }));
    // The types must be complete before setSelection(): the control protocols treat a later offer
    // as an error.
    offerTypes([&source](const char *type) { source->offer(type); });
    m_holds = true;
    m_lastTaken = std::chrono::steady_clock::now();
    m_device->setSelection(*source);
    m_source = std::move(source);
}

// Final: nothing clears m_ended again, and it stops dispatchUntil(), settle() and further retakes.
void WaylandSide::end() {
    m_holds = false;
    m_ended = true;
}

void WaylandSide::selection(wl_proxy *offer) {
    // The mark must be read before dropOffer() destroys the offer. The keeper's own selection is
    // also announced back to it with the mark; m_holds is true then, so that announcement leads to
    // no retake.
    bool echo = false;
    for (const auto &known : m_offers)
        echo = echo || (known->get() == offer && known->echo());
    dropOffer(offer);
    // Under XWayland the compositor's bridge may hand the keeper's own text back, taken from
    // its X side or its Wayland side, as an X program's selection that answers no paste once
    // the keeper has lost that side: the keeper takes its place again.
    if (echo && !m_holds && !m_ended && m_retakes < kMostRetakes) {
        // The count is never reset, so the limit covers the keeper's whole life: three echoes are
        // answered and a fourth is left alone. Without it, two sides could trade the selection
        // forever.
        ++m_retakes;
        offerSource();
    }
}

void WaylandSide::dropOffer(wl_proxy *offer) {
    if (!offer)
        return;
    for (auto it = m_offers.begin(); it != m_offers.end(); ++it) {
        if ((*it)->get() == offer) {
            m_offers.erase(it);
            return;
        }
    }
    // An offer the keeper was never told of: destroyed all the same.
    wayland::ControlOffer unknown(offer, m_marker);
}

// Owns the descriptor: each path closes it once, and the close is what tells the reader that the
// data has ended.
void WaylandSide::sendData(const char *mimeType, int fd) {
    const std::string_view type(mimeType ? mimeType : "");
    const std::string *bytes = &m_data;
    if (type == m_marker || (m_payload == Payload::Png && type != kPngType)) {
        close(fd); // a mark, or a type the picture is not offered as: no data
        return;
    }
    // A picture never gets this far with STRING, as the test above turned it away. Other types
    // asked of a text get its UTF-8 bytes.
    if (type == "STRING") {
        if (!m_latin1) {
            close(fd);
            return;
        }
        bytes = &*m_latin1;
    }
    // A reader that never reads must not hold the keeper: it gets a bounded wait.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    writeBefore(fd, *bytes, std::chrono::steady_clock::now() + kSendWait);
    close(fd);
}

// Must stay out of the span between before() and after(): a round trip reads the socket itself and
// would wait for the read already announced, which this same thread would never finish.
void WaylandSide::settle() {
    if (m_display.get() && !m_reading && !m_ended && wl_display_roundtrip(m_display.get()) < 0)
        end();
}

// poll() skips a negative descriptor, so a side that never connected can still take its place in
// the caller's set.
int WaylandSide::fd() const {
    return m_display.get() ? wl_display_get_fd(m_display.get()) : -1;
}

void WaylandSide::before() {
    if (!m_display.get() || m_reading)
        return;
    // libwayland refuses to prepare a read while events are queued. They are dispatched first, or
    // the poll could sleep with work already at hand; handlers may therefore run here as well as
    // in after().
    while (wl_display_prepare_read(m_display.get()) != 0)
        if (wl_display_dispatch_pending(m_display.get()) < 0)
            return end();
    // From here a read or a cancel is owed, even if the flush below fails; after() or the
    // destructor settles it.
    m_reading = true;
    // A full socket is no error: the rest goes at the next turn.
    if (wl_display_flush(m_display.get()) < 0 && errno != EAGAIN)
        end();
}

void WaylandSide::after(bool readable) {
    if (!m_display.get() || !m_reading)
        return;
    m_reading = false;
    // Exactly one of the two settles the announced read. The comma expression makes a cancel count
    // as success, so a turn without data goes on to the dispatch.
    if (readable ? wl_display_read_events(m_display.get()) < 0
                 : (wl_display_cancel_read(m_display.get()), false))
        return end();
    // Reading only queues the events; the handlers run in this call, so holds() may change across
    // it.
    if (wl_display_dispatch_pending(m_display.get()) < 0)
        end();
}

} // namespace zib::clipkeeper
