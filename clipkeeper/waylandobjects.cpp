/*
 * Ties Wayland objects to C++ owners. A constructor, or Seat::listen(), registers a static
 * listener table with the object's own address; static handlers turn that address back into the
 * object and pass the event to the stored function. Since libwayland keeps the address, an object
 * must stay where it is while its proxy lives. The clipboard-control classes send requests by
 * number over wl_proxy, and ControlManager supplies the interface tables of the protocol it bound.
 * Events arrive only while the display is dispatched, so handlers run inside that call.
 */
#include "clipkeeper/waylandobjects.h"

#include <unistd.h>

namespace zib::clipkeeper::wayland {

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

// ControlManager keeps the address of the entry it was bound with, so the entries must live as
// long as it does. Static storage sees to that.
const ControlProtocol kControlProtocols[2] = {
    {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
     &ext_data_control_source_v1_interface},
    {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
     &zwlr_data_control_source_v1_interface},
};

namespace {

// The cast is unchecked: T must be exactly the type whose `this` was given when the listener was
// added.
template <typename T> T &self(void *data) {
    return *static_cast<T *>(data);
}

// Null is accepted because a ControlManager may go without ever being bound. For a live proxy the
// request is sent and the proxy freed in one step.
void destroyProxy(wl_proxy *proxy, uint32_t opcode) {
    if (proxy)
        wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy),
                               WL_MARSHAL_FLAG_DESTROY);
}

// The table is read as an array of function pointers indexed by event number, so a Listener's
// members must follow the protocol's event order. Only its address is kept, which is why the
// tables are static.
template <typename Listener> void listen(wl_proxy *proxy, const Listener &listener, void *data) {
    wl_proxy_add_listener(
        proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener *>(&listener)), data);
}

} // namespace

// ---- Display

Display::~Display() {
    // Null when connect() failed or was never called.
    if (m_display)
        wl_display_disconnect(m_display);
}

bool Display::connect() {
    m_display = wl_display_connect(nullptr);
    return m_display != nullptr;
}

// ---- Registry

const wl_registry_listener Registry::kListener = {&Registry::global, &Registry::globalRemove};

// Only asks for the globals: they reach the handler when the caller next dispatches events or
// makes a round trip. The handler is stored before the listener is added.
Registry::Registry(wl_display *display, Global global)
    : m_registry(wl_display_get_registry(display)), m_global(std::move(global)) {
    wl_registry_add_listener(m_registry, &kListener, this);
}

Registry::~Registry() {
    // Frees the client's proxy only; the protocol has no request to end a registry.
    wl_registry_destroy(m_registry);
}

// The announced version is not passed on, so the handler must pick the version it binds without
// it.
void Registry::global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t) {
    self<Registry>(data).m_global(registry, name, interface);
}

// ---- Seat

const wl_seat_listener Seat::kListener = {&Seat::capabilities, &Seat::name};

Seat::~Seat() {
    wl_seat_destroy(m_seat);
}

// The compositor sends the capabilities once the seat is bound, so this must be called before the
// next dispatch or that event is lost. A proxy takes a listener only once; a second call merely
// changes the handler.
void Seat::listen(std::function<void(uint32_t)> handler) {
    m_capabilities = std::move(handler);
    wl_seat_add_listener(m_seat, &kListener, this);
}

// Calling an empty std::function would throw, and an exception must not pass through libwayland's
// C code.
void Seat::capabilities(void *data, wl_seat *, uint32_t capabilities) {
    if (self<Seat>(data).m_capabilities)
        self<Seat>(data).m_capabilities(capabilities);
}

// ---- Keyboard

const wl_keyboard_listener Keyboard::kListener = {&Keyboard::keymap,    &Keyboard::enter,
                                                  &Keyboard::leave,     &Keyboard::key,
                                                  &Keyboard::modifiers, &Keyboard::repeatInfo};

Keyboard::Keyboard(wl_keyboard *keyboard, Entered entered)
    : m_keyboard(keyboard), m_entered(std::move(entered)) {
    wl_keyboard_add_listener(m_keyboard, &kListener, this);
}

Keyboard::~Keyboard() {
    wl_keyboard_destroy(m_keyboard);
}

// The descriptor belongs to the client once received, so it is closed even though the keymap is
// not read; otherwise each keymap event would leak one.
void Keyboard::keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) {
    ::close(fd);
}

// The handler takes the surface first, the reverse of the event's order. An ordinary data device
// needs such an input serial to set the selection.
void Keyboard::enter(void *data, wl_keyboard *, uint32_t serial, wl_surface *surface, wl_array *) {
    self<Keyboard>(data).m_entered(surface, serial);
}

// ---- WindowManagerBase

const xdg_wm_base_listener WindowManagerBase::kListener = {&WindowManagerBase::ping};

WindowManagerBase::WindowManagerBase(xdg_wm_base *base) : m_base(base) {
    xdg_wm_base_add_listener(m_base, &kListener, this);
}

WindowManagerBase::~WindowManagerBase() {
    xdg_wm_base_destroy(m_base);
}

// The pong must carry the ping's own serial, or the compositor may take the window for
// unresponsive.
void WindowManagerBase::ping(void *, xdg_wm_base *base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

// ---- XdgSurface

const xdg_surface_listener XdgSurface::kListener = {&XdgSurface::configure};

XdgSurface::XdgSurface(xdg_surface *surface, std::function<void(uint32_t)> configured)
    : m_surface(surface), m_configured(std::move(configured)) {
    xdg_surface_add_listener(m_surface, &kListener, this);
}

// xdg-shell wants the toplevel gone before its xdg_surface, so an owner of both must destroy the
// Toplevel first.
XdgSurface::~XdgSurface() {
    xdg_surface_destroy(m_surface);
}

// Nothing is acknowledged here. The handler has to do it with this serial before it commits a
// buffer.
void XdgSurface::configure(void *data, xdg_surface *, uint32_t serial) {
    self<XdgSurface>(data).m_configured(serial);
}

// ---- Toplevel

const xdg_toplevel_listener Toplevel::kListener = {
    &Toplevel::configure, &Toplevel::close, &Toplevel::configureBounds, &Toplevel::capabilities};

// Its handlers are all empty, so a size or a close request from the compositor has no effect on
// the window.
Toplevel::Toplevel(xdg_toplevel *toplevel) : m_toplevel(toplevel) {
    xdg_toplevel_add_listener(m_toplevel, &kListener, this);
}

Toplevel::~Toplevel() {
    xdg_toplevel_destroy(m_toplevel);
}

// ---- DataDevice

const wl_data_device_listener DataDevice::kListener = {
    &DataDevice::dataOffer, &DataDevice::enter, &DataDevice::leave,
    &DataDevice::motion,    &DataDevice::drop,  &DataDevice::selection};

DataDevice::DataDevice(wl_data_device *device) : m_device(device) {
    wl_data_device_add_listener(m_device, &kListener, this);
}

DataDevice::~DataDevice() {
    wl_data_device_destroy(m_device);
}

// A drag over the window brings an offer too, or null. Nothing accepts it, so destroying it at
// once only frees the proxy.
void DataDevice::enter(void *, wl_data_device *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t,
                       wl_data_offer *offer) {
    if (offer)
        wl_data_offer_destroy(offer);
}

// Null means that the clipboard is empty.
void DataDevice::selection(void *, wl_data_device *, wl_data_offer *offer) {
    if (offer)
        wl_data_offer_destroy(offer);
}

// ---- DataSource

const wl_data_source_listener DataSource::kListener = {
    &DataSource::target,           &DataSource::send,        &DataSource::cancelled,
    &DataSource::dndDropPerformed, &DataSource::dndFinished, &DataSource::action};

// Both handlers must be callable, as neither is checked before it is called.
DataSource::DataSource(wl_data_source *source, SourceHandlers handlers)
    : m_source(source), m_handlers(std::move(handlers)) {
    wl_data_source_add_listener(m_source, &kListener, this);
}

DataSource::~DataSource() {
    wl_data_source_destroy(m_source);
}

// The descriptor passes to the handler, which must close it: the reader sees the end of the text
// only then.
void DataSource::send(void *data, wl_data_source *, const char *mimeType, int32_t fd) {
    self<DataSource>(data).m_handlers.send(mimeType, fd);
}

void DataSource::cancelled(void *data, wl_data_source *) {
    // Copied to the stack because the handler may destroy this DataSource, and with it the stored
    // function, while it runs. Nothing of the object is touched after the call.
    const auto handler = self<DataSource>(data).m_handlers.cancelled;
    handler();
}

// ---- ControlManager

ControlManager::~ControlManager() {
    destroyProxy(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
}

// The old manager goes first. `protocol` is kept by address, and later sources and devices take
// their interfaces from it, so it must always match the bound manager.
void ControlManager::bind(wl_registry *registry, uint32_t name, const ControlProtocol &protocol) {
    destroyProxy(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
    m_manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, protocol.manager, 1));
    m_protocol = &protocol;
}

// Needs a bound manager. The new proxy has no listener yet and belongs to the caller, for a
// ControlSource to take over before events are next dispatched.
wl_proxy *ControlManager::createSource() const {
    return wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                                  m_protocol->source, wl_proxy_get_version(m_manager), 0, nullptr);
}

// The seat is the request's object argument, after the null that holds the place of the new id. As
// with createSource(), the caller owns the result.
wl_proxy *ControlManager::getDevice(wl_seat *seat) const {
    return wl_proxy_marshal_flags(m_manager, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                  m_protocol->device, wl_proxy_get_version(m_manager), 0, nullptr,
                                  seat);
}

// ---- ControlOffer

const ControlOffer::Listener ControlOffer::kListener = {&ControlOffer::offer};

// Must be made while the dataOffer event is being handled: the offer's types follow at once, and
// without a listener they would be lost.
ControlOffer::ControlOffer(wl_proxy *offer, std::string mark)
    : m_offer(offer), m_mark(std::move(mark)) {
    listen(m_offer, kListener, this);
}

ControlOffer::~ControlOffer() {
    destroyProxy(m_offer, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);
}

// Called once per type. One match is enough and is never undone, so the order of types does not
// matter; the answer is complete when the selection event names the offer.
void ControlOffer::offer(void *data, wl_proxy *, const char *mimeType) {
    ControlOffer &offer = self<ControlOffer>(data);
    if (mimeType && offer.m_mark == mimeType)
        offer.m_echo = true;
}

// ---- ControlSource

const ControlSource::Listener ControlSource::kListener = {&ControlSource::send,
                                                          &ControlSource::cancelled};

ControlSource::ControlSource(wl_proxy *source, SourceHandlers handlers)
    : m_source(source), m_handlers(std::move(handlers)) {
    listen(m_source, kListener, this);
}

ControlSource::~ControlSource() {
    destroyProxy(m_source, ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
}

// Types have to be offered before setSelection(); the protocol treats a later one as an error.
void ControlSource::offer(const char *mimeType) {
    wl_proxy_marshal_flags(m_source, ZWLR_DATA_CONTROL_SOURCE_V1_OFFER, nullptr,
                           wl_proxy_get_version(m_source), 0, mimeType);
}

void ControlSource::send(void *data, wl_proxy *, const char *mimeType, int32_t fd) {
    self<ControlSource>(data).m_handlers.send(mimeType, fd);
}

void ControlSource::cancelled(void *data, wl_proxy *) {
    // As in DataSource, the copy keeps the function alive if it destroys its own source.
    const auto handler = self<ControlSource>(data).m_handlers.cancelled;
    handler();
}

// ---- ControlDevice

const ControlDevice::Listener ControlDevice::kListener = {
    &ControlDevice::dataOffer, &ControlDevice::selection, &ControlDevice::finished,
    &ControlDevice::primarySelection};

ControlDevice::ControlDevice(wl_proxy *device, DeviceHandlers handlers)
    : m_device(device), m_handlers(std::move(handlers)) {
    listen(m_device, kListener, this);
}

ControlDevice::~ControlDevice() {
    destroyProxy(m_device, ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY);
}

// The source stays with the caller and must live on to answer pastes. The protocol allows each
// source to be set once, so taking the selection again needs a new one. The request waits in the
// buffer until the display is flushed.
void ControlDevice::setSelection(const ControlSource &source) {
    wl_proxy_marshal_flags(m_device, ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr,
                           wl_proxy_get_version(m_device), 0, source.get());
}

// Hands over a bare proxy that the handler must own from here on, usually by way of a
// ControlOffer.
void ControlDevice::dataOffer(void *data, wl_proxy *, wl_proxy *offer) {
    self<ControlDevice>(data).m_handlers.dataOffer(offer);
}

// The offer is one announced earlier through dataOffer, or null when nothing is selected.
void ControlDevice::selection(void *data, wl_proxy *, wl_proxy *offer) {
    self<ControlDevice>(data).m_handlers.selection(offer);
}

// Runs the stored function in place, without the copy that cancelled() makes, so the handler must
// not destroy this ControlDevice.
void ControlDevice::finished(void *data, wl_proxy *) {
    self<ControlDevice>(data).m_handlers.finished();
}

// Even an unwanted primary selection has its offer announced through dataOffer, so the handler is
// needed to let that offer go. It may be null.
void ControlDevice::primarySelection(void *data, wl_proxy *, wl_proxy *offer) {
    self<ControlDevice>(data).m_handlers.primarySelection(offer);
}

} // namespace zib::clipkeeper::wayland
