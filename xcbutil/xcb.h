#pragma once

// What every program of ZIB that speaks to an X server over xcb needs: replies and events
// that free themselves, a connection that closes itself, atoms interned in one round trip,
// and a property's value read whole.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zib::xcbutil {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};

// A reply or an event from xcb, which the caller owns and frees with free().
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;
template <typename T> Reply<T> own(T *reply) {
    return Reply<T>(reply);
}

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Every name asked first, then every reply taken: one round trip for all of them. An atom
// the server would not intern (or, with onlyIfExists, does not know) is XCB_ATOM_NONE.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection,
                                    std::initializer_list<const char *> names,
                                    bool onlyIfExists = false);
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists = false);

xcb_window_t rootWindow(xcb_connection_t *connection);

// A property of 32-bit items (atoms, windows, cardinals) of that type, at most maxItems of
// them; empty when it is unset, of another type or of another format.
std::vector<std::uint32_t> property32(xcb_connection_t *connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type, std::uint32_t maxItems);

// The window a window's property of type WINDOW names, XCB_NONE when it names none.
xcb_window_t windowProperty(xcb_connection_t *connection, xcb_window_t window,
                            xcb_atom_t property);

// The window the root's _NET_SUPPORTING_WM_CHECK names, when that window names itself too;
// XCB_NONE when no window manager runs, or the window is left over from one that has gone.
xcb_window_t runningWindowManager(xcb_connection_t *connection);

// Tells the requestor of a selection that its property holds the conversion, or, for
// XCB_NONE, that there is none.
void answerSelectionRequest(xcb_connection_t *connection,
                            const xcb_selection_request_event_t &request, xcb_atom_t property);

// The next event, or none once the deadline has passed or the connection broke.
Reply<xcb_generic_event_t> nextEvent(xcb_connection_t *connection,
                                     std::chrono::steady_clock::time_point deadline);

// Asks the owner of `selection` for `target` into `property` on `window` and waits until the
// deadline for the answer: the bytes, or nothing when the owner refused or never answered.
// Other events that come meanwhile are dropped.
std::optional<std::string> readSelection(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t selection, xcb_atom_t target,
                                         xcb_atom_t property, xcb_timestamp_t time,
                                         std::chrono::steady_clock::time_point deadline);

// A change of a selection's owner, as the XFixes extension tells it.
struct OwnerChange {
    xcb_window_t owner = XCB_NONE; // XCB_NONE when nobody owns the selection now
    xcb_atom_t selection = XCB_NONE;
    xcb_timestamp_t selectionTime = 0; // the time the owner gave when it took the selection
};

// Asks XFixes to tell `window` of every change of the selection's owner (the way a clipboard
// manager follows the clipboard); the response type of those events, or 0 where the server
// has no XFixes. Spoken over the core connection, so no xcb-xfixes library is needed.
std::uint8_t watchSelectionOwner(xcb_connection_t *connection, xcb_window_t window,
                                 xcb_atom_t selection);

// The change an event tells, when it is of the type watchSelectionOwner returned.
std::optional<OwnerChange> ownerChange(const xcb_generic_event_t &event, std::uint8_t eventType);

} // namespace zib::xcbutil
