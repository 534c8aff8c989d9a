#pragma once

// One class per Wayland protocol object the keeper's Wayland side uses. Each owns its object,
// destroys it in its destructor, and passes the object's events to the handlers it is given;
// the listeners are private. The two clipboard-control protocols (ext_data_control_v1 and
// the wlroots one it grew from) share their requests and events in the same order, so their
// objects are one class each over wl_proxy, told which protocol they speak.

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace zib::clipkeeper::wayland {

// The objects whose events the keeper does not listen to.
struct DestroyCompositor {
    void operator()(wl_compositor *compositor) const { wl_compositor_destroy(compositor); }
};
struct DestroyShm {
    void operator()(wl_shm *shm) const { wl_shm_destroy(shm); }
};
struct DestroyDataDeviceManager {
    void operator()(wl_data_device_manager *manager) const {
        wl_data_device_manager_destroy(manager);
    }
};
struct DestroyBuffer {
    void operator()(wl_buffer *buffer) const { wl_buffer_destroy(buffer); }
};
struct DestroySurface {
    void operator()(wl_surface *surface) const { wl_surface_destroy(surface); }
};
using Compositor = std::unique_ptr<wl_compositor, DestroyCompositor>;
using Shm = std::unique_ptr<wl_shm, DestroyShm>;
using DataDeviceManager = std::unique_ptr<wl_data_device_manager, DestroyDataDeviceManager>;
using Buffer = std::unique_ptr<wl_buffer, DestroyBuffer>;
using Surface = std::unique_ptr<wl_surface, DestroySurface>;

// The connection; the last to go, after every object made on it.
class Display {
public:
    Display() = default;
    ~Display();
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool connect(); // to $WAYLAND_DISPLAY
    wl_display *get() const { return m_display; }

private:
    wl_display *m_display = nullptr;
};

// The globals the compositor announces.
class Registry {
public:
    using Global = std::function<void(wl_registry *, uint32_t name, const char *interface)>;
    Registry(wl_display *display, Global global);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

private:
    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t);
    static void globalRemove(void *, wl_registry *, uint32_t) {}
    static const wl_registry_listener kListener;

    wl_registry *m_registry;
    Global m_global;
};

class Seat {
public:
    explicit Seat(wl_seat *seat) : m_seat(seat) {}
    ~Seat();
    Seat(const Seat &) = delete;
    Seat &operator=(const Seat &) = delete;

    wl_seat *get() const { return m_seat; }
    // From now on the seat's capabilities reach `handler`.
    void listen(std::function<void(uint32_t capabilities)> handler);

private:
    static void capabilities(void *data, wl_seat *, uint32_t capabilities);
    static void name(void *, wl_seat *, const char *) {}
    static const wl_seat_listener kListener;

    wl_seat *m_seat;
    std::function<void(uint32_t)> m_capabilities;
};

// The seat's keyboard, for the serial of the focus it gives a surface.
class Keyboard {
public:
    using Entered = std::function<void(wl_surface *surface, uint32_t serial)>;
    Keyboard(wl_keyboard *keyboard, Entered entered);
    ~Keyboard();
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

private:
    static void keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t);
    static void enter(void *data, wl_keyboard *, uint32_t serial, wl_surface *surface, wl_array *);
    static void leave(void *, wl_keyboard *, uint32_t, wl_surface *) {}
    static void key(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    }
    static void repeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
    static const wl_keyboard_listener kListener;

    wl_keyboard *m_keyboard;
    Entered m_entered;
};

// The windowing global, answering the compositor's pings.
class WindowManagerBase {
public:
    explicit WindowManagerBase(xdg_wm_base *base);
    ~WindowManagerBase();
    WindowManagerBase(const WindowManagerBase &) = delete;
    WindowManagerBase &operator=(const WindowManagerBase &) = delete;

    xdg_wm_base *get() const { return m_base; }

private:
    static void ping(void *, xdg_wm_base *base, uint32_t serial);
    static const xdg_wm_base_listener kListener;

    xdg_wm_base *m_base;
};

class XdgSurface {
public:
    XdgSurface(xdg_surface *surface, std::function<void(uint32_t serial)> configured);
    ~XdgSurface();
    XdgSurface(const XdgSurface &) = delete;
    XdgSurface &operator=(const XdgSurface &) = delete;

    xdg_surface *get() const { return m_surface; }

private:
    static void configure(void *data, xdg_surface *, uint32_t serial);
    static const xdg_surface_listener kListener;

    xdg_surface *m_surface;
    std::function<void(uint32_t)> m_configured;
};

class Toplevel {
public:
    explicit Toplevel(xdg_toplevel *toplevel);
    ~Toplevel();
    Toplevel(const Toplevel &) = delete;
    Toplevel &operator=(const Toplevel &) = delete;

    xdg_toplevel *get() const { return m_toplevel; }

private:
    static void configure(void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {}
    static void close(void *, xdg_toplevel *) {}
    static void configureBounds(void *, xdg_toplevel *, int32_t, int32_t) {}
    static void capabilities(void *, xdg_toplevel *, wl_array *) {}
    static const xdg_toplevel_listener kListener;

    xdg_toplevel *m_toplevel;
};

// The ordinary data device, where no clipboard control is offered. The keeper reads no offer:
// those it is told of while its window has the focus are destroyed at once.
class DataDevice {
public:
    explicit DataDevice(wl_data_device *device);
    ~DataDevice();
    DataDevice(const DataDevice &) = delete;
    DataDevice &operator=(const DataDevice &) = delete;

    wl_data_device *get() const { return m_device; }

private:
    static void dataOffer(void *, wl_data_device *, wl_data_offer *) {}
    static void enter(void *, wl_data_device *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t,
                      wl_data_offer *offer);
    static void leave(void *, wl_data_device *) {}
    static void motion(void *, wl_data_device *, uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void drop(void *, wl_data_device *) {}
    static void selection(void *, wl_data_device *, wl_data_offer *offer);
    static const wl_data_device_listener kListener;

    wl_data_device *m_device;
};

// What a source is asked: the text in a type, to be written to the descriptor and closed;
// and that it is no longer the selection.
struct SourceHandlers {
    std::function<void(const char *mimeType, int fd)> send;
    std::function<void()> cancelled; // the last the source does: it may be destroyed there
};

// A source of the ordinary data device.
class DataSource {
public:
    DataSource(wl_data_source *source, SourceHandlers handlers);
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    wl_data_source *get() const { return m_source; }

private:
    static void target(void *, wl_data_source *, const char *) {}
    static void send(void *data, wl_data_source *, const char *mimeType, int32_t fd);
    static void cancelled(void *data, wl_data_source *);
    static void dndDropPerformed(void *, wl_data_source *) {}
    static void dndFinished(void *, wl_data_source *) {}
    static void action(void *, wl_data_source *, uint32_t) {}
    static const wl_data_source_listener kListener;

    wl_data_source *m_source;
    SourceHandlers m_handlers;
};

// The interfaces of one of the two clipboard-control protocols.
struct ControlProtocol {
    const wl_interface *manager;
    const wl_interface *device;
    const wl_interface *source;
};
// The standard one first: a compositor may offer both.
extern const ControlProtocol kControlProtocols[2];

class ControlSource;
class ControlDevice;

// The clipboard-control global.
class ControlManager {
public:
    ControlManager() = default;
    ~ControlManager();
    ControlManager(const ControlManager &) = delete;
    ControlManager &operator=(const ControlManager &) = delete;

    // Binds the global `name` of `protocol`, in place of the one bound before.
    void bind(wl_registry *registry, uint32_t name, const ControlProtocol &protocol);
    const ControlProtocol *protocol() const { return m_protocol; }
    explicit operator bool() const { return m_manager != nullptr; }

    wl_proxy *createSource() const;
    wl_proxy *getDevice(wl_seat *seat) const;

private:
    wl_proxy *m_manager = nullptr;
    const ControlProtocol *m_protocol = nullptr;
};

// A selection offered to the keeper: it reads none, it only looks at their types.
class ControlOffer {
public:
    // `mark`: the type that makes the offer an echo of the keeper's own text.
    ControlOffer(wl_proxy *offer, std::string mark);
    ~ControlOffer();
    ControlOffer(const ControlOffer &) = delete;
    ControlOffer &operator=(const ControlOffer &) = delete;

    wl_proxy *get() const { return m_offer; }
    bool echo() const { return m_echo; }

private:
    static void offer(void *data, wl_proxy *, const char *mimeType);
    struct Listener {
        void (*offer)(void *, wl_proxy *, const char *);
    };
    static const Listener kListener;

    wl_proxy *m_offer;
    std::string m_mark;
    bool m_echo = false;
};

class ControlSource {
public:
    ControlSource(wl_proxy *source, SourceHandlers handlers);
    ~ControlSource();
    ControlSource(const ControlSource &) = delete;
    ControlSource &operator=(const ControlSource &) = delete;

    wl_proxy *get() const { return m_source; }
    void offer(const char *mimeType);

private:
    static void send(void *data, wl_proxy *, const char *mimeType, int32_t fd);
    static void cancelled(void *data, wl_proxy *);
    struct Listener {
        void (*send)(void *, wl_proxy *, const char *, int32_t);
        void (*cancelled)(void *, wl_proxy *);
    };
    static const Listener kListener;

    wl_proxy *m_source;
    SourceHandlers m_handlers;
};

// What a control device tells: a new offer, the selection now (an offer, or null), the end of
// the device, and the primary selection, which the keeper does not keep.
struct DeviceHandlers {
    std::function<void(wl_proxy *offer)> dataOffer;
    std::function<void(wl_proxy *offer)> selection;
    std::function<void()> finished;
    std::function<void(wl_proxy *offer)> primarySelection;
};

class ControlDevice {
public:
    ControlDevice(wl_proxy *device, DeviceHandlers handlers);
    ~ControlDevice();
    ControlDevice(const ControlDevice &) = delete;
    ControlDevice &operator=(const ControlDevice &) = delete;

    void setSelection(const ControlSource &source);

private:
    static void dataOffer(void *data, wl_proxy *, wl_proxy *offer);
    static void selection(void *data, wl_proxy *, wl_proxy *offer);
    static void finished(void *data, wl_proxy *);
    static void primarySelection(void *data, wl_proxy *, wl_proxy *offer);
    struct Listener {
        void (*dataOffer)(void *, wl_proxy *, wl_proxy *);
        void (*selection)(void *, wl_proxy *, wl_proxy *);
        void (*finished)(void *, wl_proxy *);
        void (*primarySelection)(void *, wl_proxy *, wl_proxy *);
    };
    static const Listener kListener;

    wl_proxy *m_device;
    DeviceHandlers m_handlers;
};

} // namespace zib::clipkeeper::wayland
