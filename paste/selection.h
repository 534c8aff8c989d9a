#pragma once

// An X selection (CLIPBOARD or PRIMARY) taken for one insertion and given back after it:
// what its owner offered is read first, type by type; the insertion's text is then served
// until the target window's own client has read it; what was read is then served again by a
// process of its own until another program takes the selection.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zib::paste {

// One type the owner of a selection offered, with what it gave for it.
struct OfferedType {
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 8;
    std::string data;
};

// What a selection held: nothing when it had no owner.
struct SelectionContents {
    bool owned = false;
    std::vector<OfferedType> types;
    // When its owner took it (its TIMESTAMP answer); 0 when unknown. Taken again at that
    // time, the selection keeps its last-change time, so that the owner it was taken from
    // (which sets it with the time of its last event) can take it back later.
    xcb_timestamp_t since = XCB_CURRENT_TIME;
};

// Reads every type the selection's owner lists in TARGETS, through `window` (which must
// report its property changes). Types that are about the transfer rather than the content
// (TARGETS, MULTIPLE, TIMESTAMP, ...) are left out; an owner that does not answer within
// `wait` for one type leaves that type out.
SelectionContents readSelection(xcb_connection_t *x, xcb_window_t window, xcb_atom_t selection,
                                std::chrono::milliseconds wait);

// Serves a text, or contents read before, on a selection from a window of its own.
class SelectionServer {
public:
    SelectionServer(xcb_connection_t *x, xcb_atom_t selection);
    ~SelectionServer();
    SelectionServer(const SelectionServer &) = delete;
    SelectionServer &operator=(const SelectionServer &) = delete;

    // Takes the selection at `since` (contents.since for offer); false when the server would
    // not give it.
    bool offerText(const std::string &text, xcb_timestamp_t since);
    bool offer(const SelectionContents &contents);

    // Answers requests until the client that owns `reader` has read the selection's content
    // whole, another program takes the selection, or the deadline passes.
    enum class Served { Read, TakenAway, TimedOut, Broken };
    Served serveUntilReadBy(xcb_window_t reader, std::chrono::steady_clock::time_point deadline);
    // Answers every request until another program takes the selection or the connection ends.
    void serveUntilTakenAway();

private:
    void handle(const xcb_generic_event_t *event);
    void answer(const xcb_selection_request_event_t &request);
    bool put(xcb_window_t requestor, xcb_atom_t property, const OfferedType &offered);

    xcb_connection_t *m_x;
    xcb_atom_t m_selection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_timestamp = XCB_ATOM_NONE;
    xcb_timestamp_t m_since = XCB_CURRENT_TIME;
    std::vector<OfferedType> m_types;
    std::uint32_t m_clientMask = 0;
    xcb_window_t m_awaitedClient = XCB_WINDOW_NONE; // the reader's client base
    // The content transfers under way: requestor and property, not yet deleted.
    std::vector<std::pair<xcb_window_t, xcb_atom_t>> m_pending;
    bool m_owns = false;
    bool m_readByAwaited = false;
};

// Serves `contents` on `selection` of `display` from a detached process until another
// program takes the selection; with nothing owned before, it only lets the selection go.
void giveBackInBackground(const std::string &display, xcb_atom_t selection,
                          const SelectionContents &contents);

} // namespace zib::paste
