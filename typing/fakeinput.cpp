#include "typing/fakeinput.h"

#include "text/utf8text.h"
#include "typing/layoutkeys.h"
#include "typing/waylandconnection.h"

#include "fake-input-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace zib::typing {

namespace {

constexpr std::uint32_t kKeyboardKeySince = 4; // org_kde_kwin_fake_input.keyboard_key
constexpr std::uint32_t kKeymapFormatXkbV1 = 1;

// The seat, its keyboard (for the keymap the compositor reads the keys with) and the fake
// input, each destroyed with this object.
class FakeInputObjects {
public:
    explicit FakeInputObjects(wl_display *display) : m_registry(wl_display_get_registry(display)) {
        wl_registry_add_listener(m_registry, &kRegistryListener, this);
    }
    ~FakeInputObjects() {
        if (m_keyboard)
            wl_keyboard_destroy(m_keyboard);
        if (m_fakeInput)
            org_kde_kwin_fake_input_destroy(m_fakeInput);
        if (m_seat)
            wl_seat_destroy(m_seat);
        wl_registry_destroy(m_registry);
    }
    FakeInputObjects(const FakeInputObjects &) = delete;
    FakeInputObjects &operator=(const FakeInputObjects &) = delete;

    wl_seat *seat() const { return m_seat; }
    org_kde_kwin_fake_input *fakeInput() const { return m_fakeInput; }
    std::uint32_t fakeInputVersion() const { return m_fakeInputVersion; }
    bool seatHasKeyboard() const { return m_capabilities & WL_SEAT_CAPABILITY_KEYBOARD; }
    const std::string &keymap() const { return m_keymap; }

    void askForKeymap() {
        if (!m_keyboard) {
            m_keyboard = wl_seat_get_keyboard(m_seat);
            wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
        }
    }

private:
    static void global(void *data, wl_registry *registry, std::uint32_t name,
                       const char *interface, std::uint32_t version) {
        auto *self = static_cast<FakeInputObjects *>(data);
        if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            self->m_seat =
                static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            wl_seat_add_listener(self->m_seat, &kSeatListener, self);
        } else if (!self->m_fakeInput &&
                   std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
            self->m_fakeInputVersion = std::min<std::uint32_t>(version, kKeyboardKeySince);
            self->m_fakeInput = static_cast<org_kde_kwin_fake_input *>(wl_registry_bind(
                registry, name, &org_kde_kwin_fake_input_interface, self->m_fakeInputVersion));
        }
    }
    static void globalRemoved(void *, wl_registry *, std::uint32_t) {}
    static void capabilities(void *data, wl_seat *, std::uint32_t capabilities) {
        static_cast<FakeInputObjects *>(data)->m_capabilities = capabilities;
    }
    static void seatName(void *, wl_seat *, const char *) {}
    static void keymapGiven(void *data, wl_keyboard *, std::uint32_t format, int fd,
                            std::uint32_t size) {
        auto *self = static_cast<FakeInputObjects *>(data);
        if (format == kKeymapFormatXkbV1 && size > 0) {
            void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                const char *text = static_cast<const char *>(mapped);
                self->m_keymap.assign(text, strnlen(text, size));
                munmap(mapped, size);
            }
        }
        close(fd);
    }
    static void enter(void *, wl_keyboard *, std::uint32_t, wl_surface *, wl_array *) {}
    static void leave(void *, wl_keyboard *, std::uint32_t, wl_surface *) {}
    static void key(void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {}
    static void modifiers(void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) {}
    static void repeatInfo(void *, wl_keyboard *, std::int32_t, std::int32_t) {}

    static constexpr wl_registry_listener kRegistryListener{global, globalRemoved};
    static constexpr wl_seat_listener kSeatListener{capabilities, seatName};
    static constexpr wl_keyboard_listener kKeyboardListener{keymapGiven, enter, leave,
                                                            key,         modifiers, repeatInfo};

    wl_registry *m_registry;
    wl_seat *m_seat = nullptr;
    org_kde_kwin_fake_input *m_fakeInput = nullptr;
    std::uint32_t m_fakeInputVersion = 0;
    std::uint32_t m_capabilities = 0;
    wl_keyboard *m_keyboard = nullptr;
    std::string m_keymap;
};

struct FakeInputSession {
    WaylandConnection display;
    std::unique_ptr<FakeInputObjects> objects;
    std::string missing;

    FakeInputSession() {
        if (!display.get()) {
            missing = "cannot connect to the Wayland display";
            return;
        }
        objects = std::make_unique<FakeInputObjects>(display.get());
        if (wl_display_roundtrip(display.get()) < 0)
            missing = "the Wayland connection broke";
        else if (!objects->fakeInput())
            missing = "the compositor offers this program no fake input "
                      "(org_kde_kwin_fake_input; KWin grants it through the program's "
                      "desktop entry)";
        else if (objects->fakeInputVersion() < kKeyboardKeySince)
            missing = "the compositor's fake input sends no keys (version 4 does)";
        else if (!objects->seat())
            missing = "the compositor offers no seat to type on";
    }
};

} // namespace

Typing canTypeWithFakeInput() {
    FakeInputSession session;
    if (!session.missing.empty())
        return {Typing::NotOffered, session.missing};
    return {Typing::Typed, {}};
}

Typing typeWithFakeInput(std::string_view utf8) {
    FakeInputSession session;
    if (!session.missing.empty())
        return {Typing::NotOffered, session.missing};
    FakeInputObjects &objects = *session.objects;
    wl_display *display = session.display.get();
    org_kde_kwin_fake_input_authenticate(objects.fakeInput(), "ZIB",
                                         "Escribir el texto elegido en la ventana activa");
    // KWin adds a keyboard to the seat for an authenticated fake input.
    for (int round = 0; round < 3 && !objects.seatHasKeyboard(); ++round)
        if (wl_display_roundtrip(display) < 0)
            break;
    objects.askForKeymap();
    if (wl_display_roundtrip(display) < 0 || objects.keymap().empty())
        return {Typing::Failed, "the compositor gave no keymap to type with"};
    const LayoutKeys keys = layoutKeysFor(objects.keymap(), decodeUtf8(utf8));
    if (!keys.problem.empty())
        return {Typing::Failed, keys.problem};
    for (const KeyEvent &event : keys.events)
        org_kde_kwin_fake_input_keyboard_key(objects.fakeInput(), event.code,
                                             event.pressed ? 1 : 0);
    if (wl_display_roundtrip(display) < 0 || wl_display_get_error(display) != 0)
        return {Typing::Failed, "the compositor refused the fake input"};
    return {Typing::Typed, {}};
}

} // namespace zib::typing
