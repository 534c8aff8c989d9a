#include "clipkeeper/waylandside.h"

#include "clipkeeper/report.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zib::clipkeeper {

// Both protocols number their requests alike; the wlroots names stand for both.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE ==
                  ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE &&
              EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE ==
                  ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE &&
              EXT_DATA_CONTROL_MANAGER_V1_DESTROY == ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY &&
              EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION ==
                  ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION &&
              EXT_DATA_CONTROL_DEVICE_V1_DESTROY == ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY &&
              EXT_DATA_CONTROL_SOURCE_V1_OFFER == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER &&
              EXT_DATA_CONTROL_SOURCE_V1_DESTROY == ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY &&
              EXT_DATA_CONTROL_OFFER_V1_DESTROY == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);

struct WaylandSide::Protocol {
    const wl_interface *manager;
    const wl_interface *device;
    const wl_interface *source;
};

namespace {

// The standard one first: a compositor may offer both.
const WaylandSide::Protocol kProtocols[] = {
    {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
     &ext_data_control_source_v1_interface},
    {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
     &zwlr_data_control_source_v1_interface},
};

// The longest a reader may take over one paste before the keeper gives up on it.
constexpr auto kSendWait = std::chrono::seconds(5);

void destroyRequest(wl_proxy *proxy, uint32_t opcode) {
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy),
                           WL_MARSHAL_FLAG_DESTROY);
}

WaylandSide *sideOf(void *data) {
    return static_cast<WaylandSide *>(data);
}

// The listeners in the layout the generated ones have, typed for either protocol.
struct SourceListener {
    void (*send)(void *, wl_proxy *, const char *, int32_t);
    void (*cancelled)(void *, wl_proxy *);
};
struct DeviceListener {
    void (*dataOffer)(void *, wl_proxy *, wl_proxy *);
    void (*selection)(void *, wl_proxy *, wl_proxy *);
    void (*finished)(void *, wl_proxy *);
    void (*primarySelection)(void *, wl_proxy *, wl_proxy *);
};

struct OfferListener {
    void (*offer)(void *, wl_proxy *, const char *);
};

const SourceListener kSourceListener = {
    [](void *data, wl_proxy *, const char *mimeType, int32_t fd) {
        sideOf(data)->sendText(mimeType, fd);
    },
    [](void *data, wl_proxy *source) { sideOf(data)->cancelled(source); },
};

const OfferListener kOfferListener = {
    [](void *data, wl_proxy *offer, const char *mimeType) {
        sideOf(data)->offered(offer, mimeType);
    },
};

// The keeper reads no offer: it only looks at their types.
const DeviceListener kDeviceListener = {
    [](void *data, wl_proxy *, wl_proxy *offer) { sideOf(data)->newOffer(offer); },
    [](void *data, wl_proxy *, wl_proxy *offer) { sideOf(data)->selection(offer); },
    [](void *data, wl_proxy *) { sideOf(data)->end(); },
    [](void *data, wl_proxy *, wl_proxy *offer) { sideOf(data)->dropOffer(offer); },
};

template <typename Listener> void listen(wl_proxy *proxy, const Listener &listener, void *data) {
    wl_proxy_add_listener(
        proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener *>(&listener)), data);
}

const char *const kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT"};

// How often the keeper takes the selection back from an echo of its own text.
constexpr int kMostRetakes = 3;

} // namespace

struct Registry {
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t) {
        WaylandSide &side = *sideOf(data);
        const auto is = [interface](const wl_interface &known) {
            return std::strcmp(interface, known.name) == 0;
        };
        const auto bind = [&](auto *&into, const wl_interface &known) {
            if (!into)
                into = static_cast<std::remove_reference_t<decltype(into)>>(
                    wl_registry_bind(registry, name, &known, 1));
        };
        if (is(wl_seat_interface))
            return bind(side.m_seat, wl_seat_interface);
        if (is(wl_data_device_manager_interface))
            return bind(side.m_dataDeviceManager, wl_data_device_manager_interface);
        if (is(wl_compositor_interface))
            return bind(side.m_compositor, wl_compositor_interface);
        if (is(wl_shm_interface))
            return bind(side.m_shm, wl_shm_interface);
        if (is(xdg_wm_base_interface))
            return bind(side.m_windowManagerBase, xdg_wm_base_interface);
        for (const auto &protocol : kProtocols) {
            if (std::strcmp(interface, protocol.manager->name) != 0)
                continue;
            // A later global of the standard protocol takes the place of the wlroots one.
            if (side.m_manager && side.m_protocol <= &protocol)
                return;
            if (side.m_manager)
                destroyRequest(side.m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
            side.m_manager =
                static_cast<wl_proxy *>(wl_registry_bind(registry, name, protocol.manager, 1));
            side.m_protocol = &protocol;
        }
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}
};

namespace {

const wl_registry_listener kRegistryListener = {&Registry::global, &Registry::globalRemove};

// How long the compositor may take to say what the seat has, and to focus the keeper's window.
constexpr auto kFocusWait = std::chrono::milliseconds(3000);

const wl_seat_listener kSeatListener = {
    [](void *data, wl_seat *, uint32_t capabilities) {
        sideOf(data)->seatCapabilities(capabilities);
    },
    [](void *, wl_seat *, const char *) {},
};

const wl_keyboard_listener kKeyboardListener = {
    [](void *, wl_keyboard *, uint32_t, int32_t keymap, uint32_t) { close(keymap); },
    [](void *data, wl_keyboard *, uint32_t serial, wl_surface *surface, wl_array *) {
        sideOf(data)->keyboardEntered(surface, serial);
    },
    [](void *, wl_keyboard *, uint32_t, wl_surface *) {},
    [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void *, wl_keyboard *, int32_t, int32_t) {},
};

const xdg_wm_base_listener kWindowManagerBaseListener = {
    [](void *, xdg_wm_base *base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_surface_listener kXdgSurfaceListener = {
    [](void *data, xdg_surface *, uint32_t serial) { sideOf(data)->focusWindowConfigured(serial); },
};

const xdg_toplevel_listener kToplevelListener = {
    [](void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {},
    [](void *, xdg_toplevel *) {},
    [](void *, xdg_toplevel *, int32_t, int32_t) {},
    [](void *, xdg_toplevel *, wl_array *) {},
};

const wl_data_source_listener kDataSourceListener = {
    [](void *, wl_data_source *, const char *) {},
    [](void *data, wl_data_source *, const char *mimeType, int32_t fd) {
        sideOf(data)->sendText(mimeType, fd);
    },
    [](void *data, wl_data_source *source) { sideOf(data)->focusSourceCancelled(source); },
    [](void *, wl_data_source *) {},
    [](void *, wl_data_source *) {},
    [](void *, wl_data_source *, uint32_t) {},
};

// The keeper reads no offer; while its window has the focus it is told of the selection's.
const wl_data_device_listener kDataDeviceListener = {
    [](void *, wl_data_device *, wl_data_offer *) {},
    [](void *, wl_data_device *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t,
       wl_data_offer *offer) {
        if (offer)
            wl_data_offer_destroy(offer);
    },
    [](void *, wl_data_device *) {},
    [](void *, wl_data_device *, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void *, wl_data_device *) {},
    [](void *, wl_data_device *, wl_data_offer *offer) {
        if (offer)
            wl_data_offer_destroy(offer);
    },
};

} // namespace

WaylandSide::WaylandSide(std::string utf8, std::optional<std::string> latin1, std::string mark,
                         bool windowless)
    : m_utf8(std::move(utf8)), m_latin1(std::move(latin1)), m_marker(std::move(mark)),
      m_windowless(windowless) {}

WaylandSide::~WaylandSide() {
    destroy();
}

void WaylandSide::destroy() {
    if (!m_display)
        return;
    if (m_reading)
        wl_display_cancel_read(m_display);
    m_reading = false;
    wl_display_disconnect(m_display); // frees every proxy of the connection with it
    m_display = nullptr;
    m_holds = false;
}

std::optional<std::string> WaylandSide::connect() {
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        const char *name = std::getenv("WAYLAND_DISPLAY");
        return std::string("cannot reach the Wayland display ") + (name ? name : "");
    }
    m_registry = reinterpret_cast<wl_proxy *>(wl_display_get_registry(m_display));
    wl_registry_add_listener(reinterpret_cast<wl_registry *>(m_registry), &kRegistryListener, this);
    if (wl_display_roundtrip(m_display) < 0)
        return std::string("the Wayland display closed the connection");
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
    m_device = wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                      m_protocol->device, wl_proxy_get_version(m_manager), 0,
                                      nullptr, m_seat);
    listen(m_device, kDeviceListener, this);
    offerSource();
    return confirmSelection("the compositor refused the clipboard control");
}

std::optional<std::string> WaylandSide::confirmSelection(const char *refused) {
    // The compositor answers in order: an error, or a cancel, comes before the round trip's end.
    if (wl_display_roundtrip(m_display) < 0) {
        m_holds = false;
        return std::string(refused) + " (error " + std::to_string(wl_display_get_error(m_display)) +
               ")";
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
    auto *seat = reinterpret_cast<wl_seat *>(m_seat);
    wl_seat_add_listener(seat, &kSeatListener, this);
    xdg_wm_base_add_listener(m_windowManagerBase, &kWindowManagerBaseListener, this);
    m_dataDevice = wl_data_device_manager_get_data_device(m_dataDeviceManager, seat);
    wl_data_device_add_listener(m_dataDevice, &kDataDeviceListener, this);
    if (!dispatchUntil([this] { return m_capabilitiesKnown; }, kFocusWait))
        return std::string("the compositor did not say what its seat has");
    if (!m_keyboard)
        return std::string("the compositor offers no clipboard control, and its seat has no "
                           "keyboard whose focus would let the keeper set the clipboard");
    if (!openFocusWindow())
        return std::string("cannot make the window the keyboard's focus would come to");
    const bool focused = dispatchUntil([this] { return m_focusSerial.has_value(); }, kFocusWait);
    if (focused) {
        m_focusSource = wl_data_device_manager_create_data_source(m_dataDeviceManager);
        wl_data_source_add_listener(m_focusSource, &kDataSourceListener, this);
        offerTypes([this](const char *type) { wl_data_source_offer(m_focusSource, type); });
        wl_data_device_set_selection(m_dataDevice, m_focusSource, *m_focusSerial);
        m_holds = true;
        m_lastTaken = std::chrono::steady_clock::now();
    }
    // The selection stays the keeper's once set; the window has done its part.
    closeFocusWindow();
    if (!focused)
        return std::string("the compositor offers no clipboard control, and gave the keeper's "
                           "window no keyboard focus to set the clipboard with");
    return confirmSelection("the compositor refused the clipboard");
}

template <typename Done>
bool WaylandSide::dispatchUntil(Done done, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (m_ended)
            return false;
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
        after(ready > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR)));
    }
    return true;
}

bool WaylandSide::openFocusWindow() {
    // One clear pixel: the window must show for the compositor to focus it.
    const int memory = memfd_create("zib-clipkeeper", MFD_CLOEXEC);
    if (memory < 0)
        return false;
    constexpr int kBytes = 4;
    if (ftruncate(memory, kBytes) != 0) {
        close(memory);
        return false;
    }
    wl_shm_pool *pool = wl_shm_create_pool(m_shm, memory, kBytes);
    m_focusBuffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, kBytes, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(memory);

    m_focusSurface = wl_compositor_create_surface(m_compositor);
    m_focusXdgSurface = xdg_wm_base_get_xdg_surface(m_windowManagerBase, m_focusSurface);
    xdg_surface_add_listener(m_focusXdgSurface, &kXdgSurfaceListener, this);
    m_focusToplevel = xdg_surface_get_toplevel(m_focusXdgSurface);
    xdg_toplevel_add_listener(m_focusToplevel, &kToplevelListener, this);
    xdg_toplevel_set_title(m_focusToplevel, "zib");
    xdg_toplevel_set_app_id(m_focusToplevel, "zib");
    // The first commit has no buffer: the compositor answers it with a configure.
    wl_surface_commit(m_focusSurface);
    return true;
}

void WaylandSide::focusWindowConfigured(uint32_t serial) {
    xdg_surface_ack_configure(m_focusXdgSurface, serial);
    if (!m_focusShown) {
        m_focusShown = true;
        wl_surface_attach(m_focusSurface, m_focusBuffer, 0, 0);
        wl_surface_damage(m_focusSurface, 0, 0, 1, 1);
    }
    wl_surface_commit(m_focusSurface);
}

void WaylandSide::closeFocusWindow() {
    if (m_focusToplevel)
        xdg_toplevel_destroy(m_focusToplevel);
    if (m_focusXdgSurface)
        xdg_surface_destroy(m_focusXdgSurface);
    if (m_focusSurface)
        wl_surface_destroy(m_focusSurface);
    if (m_focusBuffer)
        wl_buffer_destroy(m_focusBuffer);
    m_focusToplevel = nullptr;
    m_focusXdgSurface = nullptr;
    m_focusSurface = nullptr;
    m_focusBuffer = nullptr;
}

void WaylandSide::seatCapabilities(uint32_t capabilities) {
    m_capabilitiesKnown = true;
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(reinterpret_cast<wl_seat *>(m_seat));
        wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
    }
}

void WaylandSide::keyboardEntered(wl_surface *surface, uint32_t serial) {
    if (surface && surface == m_focusSurface)
        m_focusSerial = serial;
}

void WaylandSide::focusSourceCancelled(wl_data_source *source) {
    wl_data_source_destroy(source);
    if (source != m_focusSource)
        return;
    m_focusSource = nullptr;
    m_holds = false;
}

template <typename Put> void WaylandSide::offerTypes(Put put) {
    for (const char *type : kTextTypes)
        put(type);
    if (m_latin1)
        put("STRING");
    put(m_marker.c_str());
}

void WaylandSide::offerSource() {
    m_source =
        wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                               m_protocol->source, wl_proxy_get_version(m_manager), 0, nullptr);
    listen(m_source, kSourceListener, this);
    offerTypes([this](const char *type) {
        wl_proxy_marshal_flags(m_source, ZWLR_DATA_CONTROL_SOURCE_V1_OFFER, nullptr,
                               wl_proxy_get_version(m_source), 0, type);
    });
    m_holds = true;
    m_lastTaken = std::chrono::steady_clock::now();
    wl_proxy_marshal_flags(m_device, ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr,
                           wl_proxy_get_version(m_device), 0, m_source);
}

void WaylandSide::cancelled(wl_proxy *source) {
    destroyRequest(source, ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
    if (source != m_source)
        return;
    m_source = nullptr;
    m_holds = false;
}

void WaylandSide::end() {
    m_holds = false;
    m_ended = true;
}

void WaylandSide::newOffer(wl_proxy *offer) {
    listen(offer, kOfferListener, this);
    m_offers.push_back({offer, false});
}

void WaylandSide::offered(wl_proxy *offer, const char *mimeType) {
    for (auto &known : m_offers)
        if (known.offer == offer && mimeType && m_marker == mimeType)
            known.echo = true;
}

void WaylandSide::selection(wl_proxy *offer) {
    bool echo = false;
    for (const auto &known : m_offers)
        echo = echo || (known.offer == offer && known.echo);
    dropOffer(offer);
    // Under XWayland the compositor's bridge may hand the keeper's own text back, taken from
    // its X side or its Wayland side, as an X program's selection that answers no paste once
    // the keeper has lost that side: the keeper takes its place again.
    if (echo && !m_holds && !m_ended && m_retakes < kMostRetakes) {
        ++m_retakes;
        offerSource();
    }
}

void WaylandSide::dropOffer(wl_proxy *offer) {
    if (!offer)
        return;
    for (auto it = m_offers.begin(); it != m_offers.end(); ++it) {
        if (it->offer == offer) {
            m_offers.erase(it);
            break;
        }
    }
    destroyRequest(offer, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);
}

void WaylandSide::sendText(const char *mimeType, int fd) {
    const std::string_view type(mimeType ? mimeType : "");
    const std::string *bytes = &m_utf8;
    if (type == m_marker) {
        close(fd); // a mark, no data
        return;
    }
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

void WaylandSide::settle() {
    if (m_display && !m_reading && !m_ended && wl_display_roundtrip(m_display) < 0)
        end();
}

int WaylandSide::fd() const {
    return m_display ? wl_display_get_fd(m_display) : -1;
}

void WaylandSide::before() {
    if (!m_display || m_reading)
        return;
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            return end();
    m_reading = true;
    // A full socket is no error: the rest goes at the next turn.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        end();
}

void WaylandSide::after(bool readable) {
    if (!m_display || !m_reading)
        return;
    m_reading = false;
    if (readable ? wl_display_read_events(m_display) < 0
                 : (wl_display_cancel_read(m_display), false))
        return end();
    if (wl_display_dispatch_pending(m_display) < 0)
        end();
}

} // namespace zib::clipkeeper
