// zib-paste: pastes the text on its standard input into the window that has the keyboard
// focus, for zib --copy KEY --paste and for the window's insertions. It serves the text
// itself until that window has read it, then gives the selection back what it held. A
// program of its own, so that zib's other commands load no X library.
//
// On native Wayland (no DISPLAY) it types the text instead (typing/typing.h): with a virtual
// keyboard where the compositor offers one, with KDE's fake input, or through the
// RemoteDesktop portal; it cannot learn there what the window made of the keys.
//
// Options: --own-window ID (repeated): windows of the caller that a paste never goes into.
// --can-type: says, without typing, whether this Wayland compositor lets it type.
// --report: what zib --doctor needs to know of the displays (paste/report.h).
// Exit status: 0 the window read the text (on Wayland: the compositor took the keys); 1 it
// did not, with one line on stderr saying why; 2 input that is no UTF-8 text, or an
// unknown option.

#include "clipkeeper/handoff.h"
#include "paste/paste.h"
#include "paste/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#if ZIB_PASTE_TYPES
#include "typing/portal.h"
#include "typing/typing.h"
#endif

namespace {

// Native Wayland: the keys typed by a keyboard of this program's own.
int typeOnWayland(const std::string *text) {
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) {
        std::fprintf(stderr, "zib: nothing can be typed: no Wayland display\n");
        return 1;
    }
#if ZIB_PASTE_TYPES
    const zib::typing::Typing typed =
        text ? zib::typing::typeIntoFocusedWindow(*text) : zib::typing::canTypeHere();
    if (!typed.note.empty())
        std::fprintf(stderr, "zib: %s\n", typed.note.c_str());
    if (typed.outcome == zib::typing::Typing::Typed)
        return 0;
    std::fprintf(stderr, "zib: nothing %s: %s\n", text ? "typed" : "can be typed",
                 typed.message.c_str());
#else
    std::fprintf(stderr, "zib: nothing %s: this zib-paste was built without Wayland\n",
                 text ? "typed" : "can be typed");
#endif
    return 1;
}

#if ZIB_PASTE_TYPES
// The desktop portal's remote desktop, as zib --doctor reads it.
void reportPortal() {
    const zib::typing::PortalOffer offer = zib::typing::portalOffer();
    static constexpr const char *kStates[] = {"no-bus", "no-portal", "no-remote-desktop",
                                              "no-keyboard", "keyboard"};
    std::printf("portal-remote-desktop %s\n", kStates[offer.state]);
    std::printf("portal-version %u\n", offer.version);
    const std::string token = zib::typing::portalTokenFile();
    std::printf("portal-token %s\n",
                !token.empty() && access(token.c_str(), F_OK) == 0 ? "saved" : "none");
}
#endif

// The displays as zib --doctor reads them.
int report() {
    zib::paste::reportX11(stdout);
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) {
        std::fputs("wayland unset\n", stdout);
        return 0;
    }
#if ZIB_PASTE_TYPES
    reportPortal();
    const auto globals = zib::typing::waylandGlobals();
    std::fputs(globals ? "wayland reachable\n" : "wayland unreachable\n", stdout);
    for (const std::string &global : globals.value_or(std::vector<std::string>{}))
        std::printf("wayland-global %s\n", global.c_str());
#else
    std::fputs("wayland unreachable\n", stdout);
#endif
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    zib::paste::Request request;
    request.ownClass = "zib";
    const bool nativeWayland =
        zib::paste::reachFromEnvironment() == zib::paste::Reach::NativeWayland;
    for (int i = 1; i < argc; ++i) {
        char *end = nullptr;
        if (std::strcmp(argv[i], "--report") == 0)
            return report();
        if (std::strcmp(argv[i], "--can-type") == 0)
            return typeOnWayland(nullptr);
        if (std::strcmp(argv[i], "--own-window") == 0 && i + 1 < argc) {
            const unsigned long window = std::strtoul(argv[++i], &end, 0);
            if (*end == '\0')
                request.ownWindows.push_back(std::uint32_t(window));
            continue;
        }
        std::fprintf(stderr, "zib-paste: unknown option %s\n", argv[i]);
        return 2;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
        if (text.size() > zib::clipkeeper::kMaxInput)
            return 2;
    }
    if (text.empty() || !zib::clipkeeper::isUtf8(text))
        return 2;
    if (nativeWayland)
        return typeOnWayland(&text);
    request.text = text;
    const zib::paste::Result result = zib::paste::pasteIntoFocusedWindow(request);
    zib::paste::giveBackInBackground(request.display, result.selection, result.previous);
    if (result.outcome == zib::paste::Result::Pasted)
        return 0;
    std::fprintf(stderr, "zib: nothing pasted: %s\n", result.message.c_str());
    return 1;
}
