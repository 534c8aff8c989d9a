/*
 * Holds the Wayland clipboard over a data-control protocol and writes the kept text to readers
 * that ask. take() connects, binds a seat and a manager through the registry, then sets a source
 * as the selection. From then on events reach the listener tables, whose user data is the
 * WaylandSide, and they update m_holds (the current source is still the selection) and m_ended
 * (the device or connection is done). In a poll loop before() prepares a read on fd(), and after()
 * must follow it to finish or cancel that read.
 */
#include "clipkeeper/wayland.h"

#include "clipkeeper/report.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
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

// The interface tables tell libwayland how to type the objects a request creates. They are all
// that differs between the protocols here, since opcodes are shared.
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

// The flag sends the request and frees the proxy in one step, so the proxy must not be used
// afterwards. It must not be null, as its version is read first.
void destroyRequest(wl_proxy *proxy, uint32_t opcode) {
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy),
                           WL_MARSHAL_FLAG_DESTROY);
}

WaylandSide *sideOf(void *data) {
    return static_cast<WaylandSide *>(data);
}

// The listeners in the layout the generated ones have, typed for either protocol.
struct SourceListener {
    // libwayland picks a handler by the event's number, so the members must stay in the protocol's
    // event order.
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

// libwayland sees a listener as a plain array of function pointers and keeps its address without
// copying it. The listener must therefore outlive the proxy, as the constant tables here do.
template <typename Listener> void listen(wl_proxy *proxy, const Listener &listener, void *data) {
    wl_proxy_add_listener(
        proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener *>(&listener)), data);
}

// All of these are answered with the UTF-8 bytes. STRING is left out because it stands for Latin-1
// and is offered only when such a text exists.
const char *const kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT"};

// How often the keeper takes the selection back from an echo of its own text.
constexpr int kMostRetakes = 3;

} // namespace

struct Registry {
    // Keeps the first seat, and the manager whose protocol stands earliest in kProtocols.
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t) {
        WaylandSide &side = *sideOf(data);
        if (!side.m_seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            side.m_seat =
                static_cast<wl_proxy *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            return;
        }
        for (const auto &protocol : kProtocols) {
            if (std::strcmp(interface, protocol.manager->name) != 0)
                continue;
            // A later global of the standard protocol takes the place of the wlroots one.
            if (side.m_manager && side.m_protocol <= &protocol)
                return;
            // A manager is held here only if it stands later in the table. With wlroots (index 1)
            // held and the standard one (index 0) announced, 1 <= 0 is false and the old one gives
            // way; the other way round, 0 <= 1 has already returned.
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
} // namespace

WaylandSide::WaylandSide(std::string utf8, std::optional<std::string> latin1, std::string mark)
    : m_utf8(std::move(utf8)), m_latin1(std::move(latin1)), m_marker(std::move(mark)) {}

WaylandSide::~WaylandSide() {
    destroy();
}

// May be called more than once: the null display ends a second call.
void WaylandSide::destroy() {
    if (!m_display)
        return;
    // A prepared read has to be given up before the connection it belongs to goes away.
    if (m_reading)
        wl_display_cancel_read(m_display);
    m_reading = false;
    wl_display_disconnect(m_display); // frees every proxy of the connection with it
    m_display = nullptr;
    m_holds = false;
}

// Returns nothing on success, or the reason for the failure as text. A failure after connecting
// leaves the connection open until destroy().
std::optional<std::string> WaylandSide::take() {
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        const char *name = std::getenv("WAYLAND_DISPLAY");
        return std::string("cannot reach the Wayland display ") + (name ? name : "");
    }
    m_registry = reinterpret_cast<wl_proxy *>(wl_display_get_registry(m_display));
    wl_registry_add_listener(reinterpret_cast<wl_registry *>(m_registry), &kRegistryListener, this);
    // Globals arrive as events, so m_seat and m_manager can be judged only after this round trip
    // has dispatched them.
    if (wl_display_roundtrip(m_display) < 0)
        return std::string("the Wayland display closed the connection");
    if (!m_seat)
        return std::string("the compositor has no seat");
    if (!m_manager)
        return std::string("the compositor offers no clipboard control "
                           "(ext_data_control_manager_v1 or zwlr_data_control_manager_v1), "
                           "and only a focused window may set its clipboard");

    // The nullptr stands in the argument list for the new object's id, which libwayland fills in;
    // the seat follows it as in the protocol.
    m_device = wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                      m_protocol->device, wl_proxy_get_version(m_manager), 0,
                                      nullptr, m_seat);
    listen(m_device, kDeviceListener, this);
    offerSource();
    // The compositor answers in order: an error, or a cancel, comes before the round trip's end.
    if (wl_display_roundtrip(m_display) < 0) {
        m_holds = false;
        return std::string("the compositor refused the clipboard control (error ") +
               std::to_string(wl_display_get_error(m_display)) + ")";
    }
    // offerSource() set m_holds, so false here means that a cancel or the device's end was
    // dispatched during the round trip.
    if (!m_holds)
        return std::string("the compositor gave the clipboard to another program at once");
    return std::nullopt;
}

// Makes a fresh source each time, because the protocol lets a source be set as the selection only
// once. Its types must all be offered before that.
void WaylandSide::offerSource() {
    m_source =
        wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                               m_protocol->source, wl_proxy_get_version(m_manager), 0, nullptr);
    listen(m_source, kSourceListener, this);
    const auto offer = [this](const char *type) {
        wl_proxy_marshal_flags(m_source, ZWLR_DATA_CONTROL_SOURCE_V1_OFFER, nullptr,
                               wl_proxy_get_version(m_source), 0, type);
    };
    for (const char *type : kTextTypes)
        offer(type);
    if (m_latin1)
        offer("STRING");
    // This type carries no data. It lets offered() recognise a selection that comes back as the
    // keeper's own.
    offer(m_marker.c_str());
    // Set before any answer can be dispatched, so a later cancel has the last word.
    m_holds = true;
    m_lastTaken = std::chrono::steady_clock::now();
    wl_proxy_marshal_flags(m_device, ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr,
                           wl_proxy_get_version(m_device), 0, m_source);
}

// A cancel for a source other than the current one frees that source but leaves m_holds alone.
void WaylandSide::cancelled(wl_proxy *source) {
    destroyRequest(source, ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
    if (source != m_source)
        return;
    m_source = nullptr;
    m_holds = false;
}

// m_ended also stops further retakes and round trips; the connection itself stays until destroy().
void WaylandSide::end() {
    m_holds = false;
    m_ended = true;
}

// The offer's types follow as events of their own, so its listener must be in place before this
// handler returns.
void WaylandSide::newOffer(wl_proxy *offer) {
    listen(offer, kOfferListener, this);
    m_offers.push_back({offer, false});
}

void WaylandSide::offered(wl_proxy *offer, const char *mimeType) {
    for (auto &known : m_offers)
        if (known.offer == offer && mimeType && m_marker == mimeType)
            known.echo = true;
}

// The offer's types have arrived by now, so its echo flag is final. A null offer, meaning an empty
// clipboard, matches no record and causes no retake.
void WaylandSide::selection(wl_proxy *offer) {
    bool echo = false;
    for (const auto &known : m_offers)
        echo = echo || (known.offer == offer && known.echo);
    // Erases the record, so the flag had to be read first.
    dropOffer(offer);
    // Under XWayland the compositor's bridge may hand the keeper's own text back, taken from
    // its X side or its Wayland side, as an X program's selection that answers no paste once
    // the keeper has lost that side: the keeper takes its place again.
    if (echo && !m_holds && !m_ended && m_retakes < kMostRetakes) {
        // Counted before offering: echoes may bring the count from 0 to 3, and a fourth one is
        // then left alone.
        ++m_retakes;
        offerSource();
    }
}

// Forgets the offer and destroys its proxy, whether or not it was still listed. Primary selections
// come straight here.
void WaylandSide::dropOffer(wl_proxy *offer) {
    if (!offer)
        return;
    for (auto it = m_offers.begin(); it != m_offers.end(); ++it) {
        if (it->offer == offer) {
            m_offers.erase(it);
            // Erasing invalidates the iterator, so the loop must not advance it.
            break;
        }
    }
    destroyRequest(offer, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);
}

// Owns fd and closes it on every path, since the close tells the reader that the text has ended.
// Types other than the mark and STRING get UTF-8.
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
    // The limit is a point in time, so a reader that takes small pieces does not win a new wait
    // with each. The steady clock keeps it free of changes to the system time.
    writeBefore(fd, *bytes, std::chrono::steady_clock::now() + kSendWait);
    close(fd);
}

// Handles what the compositor has sent so far. It is skipped during a prepared read, because a
// round trip reads the socket itself and would wait for that read to finish.
void WaylandSide::settle() {
    if (m_display && !m_reading && !m_ended && wl_display_roundtrip(m_display) < 0)
        end();
}

// Without a connection this is -1, an entry that poll() ignores.
int WaylandSide::fd() const {
    return m_display ? wl_display_get_fd(m_display) : -1;
}

// A read can be prepared only when no event waits in the queue, so the loop dispatches until it is
// empty. The flush comes after it to send the requests those handlers made too.
void WaylandSide::before() {
    if (!m_display || m_reading)
        return;
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            return end();
    // Set before the flush, so that even if that fails, after() or destroy() still releases the
    // read.
    m_reading = true;
    // A full socket is no error: the rest goes at the next turn.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        end();
}

void WaylandSide::after(bool readable) {
    if (!m_display || !m_reading)
        return;
    // Reading and cancelling both use up the prepared read, even on failure, so the flag is
    // cleared first.
    m_reading = false;
    // The comma expression cancels the read and yields false, so a turn without input is no
    // failure and goes on to dispatch what is queued.
    if (readable ? wl_display_read_events(m_display) < 0
                 : (wl_display_cancel_read(m_display), false))
        return end();
    if (wl_display_dispatch_pending(m_display) < 0)
        end();
}

} // namespace zib::clipkeeper
