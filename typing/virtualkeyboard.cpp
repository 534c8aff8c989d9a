/*
 * Types a text through a virtual keyboard that exists only for the call. Session connects and lets
 * one roundtrip bring in the globals, which Registry binds as they come; the text, already cut
 * into runs of a keymap and its keys, then goes to VirtualKeyboard run by run. Requests are only
 * queued when made, so the roundtrips both send them and bring back the compositor's errors.
 * Objects go in reverse order: keyboard, registry, connection.
 */
#include "typing/virtualkeyboard.h"

#include "text/utf8text.h"
#include "typing/keymap.h"
#include "typing/waylandconnection.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

namespace zib::typing {

namespace {

constexpr std::uint32_t kKeymapFormatXkbV1 = 1; // wl_keyboard.keymap_format.xkb_v1
constexpr std::uint32_t kReleased = 0, kPressed = 1;

Typing outcome(Typing::Outcome kind, std::string message) {
    return {kind, std::move(message)};
}

// The globals the typing needs, bound as the registry announces them.
class Registry {
public:
    explicit Registry(wl_display *display) : m_registry(wl_display_get_registry(display)) {
        // The listener gets this as its data, so the object must stay at one address while events
        // can arrive; copying is deleted and Session holds it by pointer.
        wl_registry_add_listener(m_registry, &kListener, this);
    }
    ~Registry() {
        if (m_keyboards)
            zwp_virtual_keyboard_manager_v1_destroy(m_keyboards);
        if (m_seat)
            wl_seat_destroy(m_seat);
        wl_registry_destroy(m_registry);
    }
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    wl_seat *seat() const { return m_seat; }
    zwp_virtual_keyboard_manager_v1 *keyboards() const { return m_keyboards; }

private:
    static void global(void *data, wl_registry *registry, std::uint32_t name,
                       const char *interface, std::uint32_t) {
        auto *self = static_cast<Registry *>(data);
        // The first seat is taken and later ones are ignored. Binding version 1 works whatever
        // version is announced, as a bind may not ask for more than the compositor has.
        if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0)
            self->m_seat =
                static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (!self->m_keyboards &&
                 std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            self->m_keyboards = static_cast<zwp_virtual_keyboard_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    static void globalRemoved(void *, wl_registry *, std::uint32_t) {}
    static constexpr wl_registry_listener kListener{global, globalRemoved};

    wl_registry *m_registry;
    wl_seat *m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *m_keyboards = nullptr;
};

class VirtualKeyboard {
public:
    VirtualKeyboard(zwp_virtual_keyboard_manager_v1 *keyboards, wl_seat *seat)
        : m_keyboard(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat)) {}
    ~VirtualKeyboard() { zwp_virtual_keyboard_v1_destroy(m_keyboard); }
    VirtualKeyboard(const VirtualKeyboard &) = delete;
    VirtualKeyboard &operator=(const VirtualKeyboard &) = delete;

    // The keymap goes in a memory file the compositor maps; false when none can be made.
    bool setKeymap(const std::string &keymap) {
        const int file = memfd_create("zib-keymap", MFD_CLOEXEC);
        if (file < 0)
            return false;
        const std::size_t size = keymap.size() + 1; // with its NUL, as xkbcommon reads it
        // A short write counts as a failure, so a truncated keymap is not handed over.
        const bool written = write(file, keymap.c_str(), size) == ssize_t(size);
        if (written)
            zwp_virtual_keyboard_v1_keymap(m_keyboard, kKeymapFormatXkbV1, file,
                                           std::uint32_t(size));
        // libwayland duplicates the descriptor when the request is made, so this one can be closed
        // at once, after a failed write too.
        close(file);
        return written;
    }
    void press(std::uint32_t key) {
        // Milliseconds cut to 32 bits, which wrap about every 49.7 days; the protocol gives the
        // timestamp no fixed base, so its absolute value does not matter.
        const auto now = std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());
        zwp_virtual_keyboard_v1_key(m_keyboard, now, key, kPressed);
        // The release follows at once, so no key stays held and the same key twice in a run makes
        // two separate presses.
        zwp_virtual_keyboard_v1_key(m_keyboard, now, key, kReleased);
    }

private:
    zwp_virtual_keyboard_v1 *m_keyboard;
};

// A connection with a seat and the virtual keyboards' manager, or why there is none.
struct Session {
    // Declared before registry and so destroyed after it: the registry's proxies must go while the
    // connection still lives.
    WaylandConnection display;
    std::unique_ptr<Registry> registry;
    std::string missing;

    Session() {
        if (!display.get()) {
            missing = "cannot connect to the Wayland display";
            return;
        }
        registry = std::make_unique<Registry>(display.get());
        // The globals arrive as events during this roundtrip; until it returns, a null seat or
        // manager does not yet mean that it is absent.
        if (wl_display_roundtrip(display.get()) < 0)
            missing = "the Wayland connection broke";
        else if (!registry->keyboards())
            missing = "the compositor offers no virtual keyboard (zwp_virtual_keyboard_v1)";
        else if (!registry->seat())
            missing = "the compositor offers no seat to type on";
    }
};

} // namespace

std::optional<std::vector<std::string>> waylandGlobals() {
    WaylandConnection display;
    if (!display.get())
        return std::nullopt;
    std::vector<std::string> names;
    static constexpr wl_registry_listener listener{
        [](void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t) {
            static_cast<std::vector<std::string> *>(data)->push_back(interface);
        },
        [](void *, wl_registry *, std::uint32_t) {}};
    wl_registry *registry = wl_display_get_registry(display.get());
    // The names are filled in while the roundtrip below dispatches events, so the vector must
    // outlive it. One name comes for each global: two seats give wl_seat twice.
    wl_registry_add_listener(registry, &listener, &names);
    const bool answered = wl_display_roundtrip(display.get()) >= 0;
    wl_registry_destroy(registry);
    if (!answered)
        return std::nullopt;
    return names;
}

// Opens a whole session and drops it without creating a keyboard; Typed here means only that the
// manager and a seat are there.
Typing canTypeWithVirtualKeyboard() {
    Session session;
    return session.missing.empty() ? outcome(Typing::Typed, {})
                                   : outcome(Typing::NotOffered, session.missing);
}

Typing typeWithVirtualKeyboard(std::string_view utf8) {
    // Worked out before connecting, so a text that gives no runs fails without reaching the
    // compositor.
    const std::vector<KeyRun> runs = keyRunsFor(decodeUtf8(utf8));
    if (runs.empty())
        return outcome(Typing::Failed, "the text holds a character no key types");
    Session session;
    if (!session.missing.empty())
        return outcome(Typing::NotOffered, session.missing);
    {
        // The enclosing block ends the keyboard's life before the last roundtrip, so its
        // destruction is sent as well and an error from any of its requests can still be seen.
        VirtualKeyboard keyboard(session.registry->keyboards(), session.registry->seat());
        for (const KeyRun &run : runs) {
            if (!keyboard.setKeymap(run.keymap))
                return outcome(Typing::Failed,
                               std::string("cannot hand the keymap over: ") + std::strerror(errno));
            for (const std::uint32_t key : run.keys)
                keyboard.press(key);
            // Each keymap reaches the window before the keys of the next one.
            if (wl_display_roundtrip(session.display.get()) < 0)
                break;
        }
    }
    // This also reports a loop left early: a display keeps its fatal error, so the roundtrip fails
    // again after the break.
    if (wl_display_roundtrip(session.display.get()) < 0 ||
        wl_display_get_error(session.display.get()) != 0)
        return outcome(Typing::Failed, "the compositor refused the virtual keyboard");
    return outcome(Typing::Typed, {});
}

} // namespace zib::typing
