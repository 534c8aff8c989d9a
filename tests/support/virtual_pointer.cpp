// A pointer for a headless wlroots compositor, which has none: joins a virtual pointer
// (zwlr_virtual_pointer_v1) to the default seat, prints "ready" once the compositor has it,
// and keeps it there until killed or the compositor ends. Windows then get a wl_pointer, and
// the compositor's own cursor commands (`swaymsg seat - cursor set|press|release`) reach them.

#include <wayland-client.h>

#include <cstdio>
#include <cstring>

namespace {

// The protocol's interfaces, written out: only the manager's first request is sent, but
// each interface lists its requests in the protocol's order.
const wl_interface *noTypes[5] = {};

extern const wl_interface virtualPointerInterface;

const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                              pointerRequests,           0, nullptr};

const wl_interface *createTypes[] = {&wl_seat_interface, &virtualPointerInterface};
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
    {"destroy", "", noTypes},
};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *manager = nullptr;
};

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        globals->manager =
            static_cast<wl_proxy *>(wl_registry_bind(registry, name, &managerInterface, 1));
}

void withdrawn(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {announced, withdrawn};

} // namespace

int main() {
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no %s\n",
                     globals.seat ? managerInterface.name : "seat");
        return 1;
    }
    wl_proxy *pointer = wl_proxy_marshal_flags(globals.manager, 0, &virtualPointerInterface, 1, 0,
                                               globals.seat, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "virtual_pointer: the compositor refused the pointer\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
