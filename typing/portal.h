#pragma once

// Typing through the RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop on the session
// bus: GNOME's, and other desktops' portals): a session with a keyboard, which the desktop
// asks the user to allow once; the permission is kept with the restore token the portal
// gives (persist mode 2, until the user revokes it), saved for the next run in a file of the
// user's own; then one keysym a character. Plain C++ and libdbus.

#include "typing/typing.h"

#include <chrono>
#include <string>
#include <string_view>

namespace zib::typing {

// What the portal on the session bus offers.
struct PortalOffer {
    enum State {
        NoBus,           // no session bus to ask
        NoPortal,        // no desktop portal on it
        NoRemoteDesktop, // a portal without RemoteDesktop
        NoKeyboard,      // RemoteDesktop without keyboards
        Keyboard,        // RemoteDesktop with keyboards
    };
    State state = NoBus;
    unsigned version = 0; // the interface's; 2 and later keep a permission
    std::string detail;   // the bus's error, where there is one
};

PortalOffer portalOffer();

// The token file: $XDG_STATE_HOME/zib/remote-desktop-token; empty when no home is known.
std::string portalTokenFile();

Typing canTypeThroughPortal();

// Types the text, asking the user first unless the saved token still holds. `answerTimeout`
// bounds the wait for each of the portal's answers, the user's choice in its dialog included.
Typing typeThroughPortal(std::string_view utf8, const std::string &tokenFile,
                         std::chrono::milliseconds answerTimeout = std::chrono::minutes(2));

} // namespace zib::typing
