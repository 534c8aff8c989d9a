#pragma once

// The keeper's X side: CLIPBOARD served from a window of its own, over xcb. It takes the
// clipboard over from zib's window (or outright), asks a running clipboard manager to save
// the copy, and answers TARGETS, TIMESTAMP, MULTIPLE and the text targets (or image/png alone
// for a picture) until another client owns CLIPBOARD.

#include "clipkeeper/handoff.h"
#include "xcbutil/xcb.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zib::clipkeeper {

class XSide {
public:
    using Clock = std::chrono::steady_clock;

    XSide(std::string data, Payload payload);
    XSide(const XSide &) = delete;
    XSide &operator=(const XSide &) = delete;

    bool connect();
    // False when the copy is larger than one request to this server carries: the keeper
    // sends no reply in parts.
    bool fitsOneRequest() const { return m_data.size() <= m_maxBytes; }
    // Offers the target `name` too, with no data: the keeper's mark (see WaylandSide).
    void setMark(const std::string &name);
    // Takes CLIPBOARD, only while `owner` still holds it; outright when owner is 0.
    bool takeOver(xcb_window_t owner);
    // Asks a running clipboard manager to save the text; the keeper serves it meanwhile.
    void startServing();
    // True until another client, a clipboard manager done saving included, owns CLIPBOARD,
    // or the display goes.
    bool holds() const { return m_holds; }
    bool lostDisplay() const { return xcb_connection_has_error(m_connection.get()) != 0; }
    // True when the window zib handed the clipboard over from owns it again: zib copied anew.
    bool zibCopiedAgain();
    // True while a window has the X input focus.
    bool xWindowFocused();
    // The window that owns CLIPBOARD now, none when nobody does.
    xcb_window_t clipboardOwner();
    // True once CLIPBOARD, read as an X program reads it, holds the keeper's copy; false when
    // its owner refuses, or at the deadline. `serveMeanwhile` runs a turn of whatever serves it.
    using Serve = std::function<void(int xFd, Clock::time_point deadline)>;
    bool readsBack(Clock::time_point deadline, const Serve &serveMeanwhile);

    // One turn of a poll loop: serveQueued(), poll on fd() for reading, dispatch(); the turn
    // ends no later than deadline().
    int fd() const { return xcb_get_file_descriptor(m_connection.get()); }
    // Answers every event xcb has already read (the replies the keeper waited for pull later
    // events into its queue, and a flush may too) or can read at once, and sends the answers:
    // after it a poll on fd() waits for new events only. False when the display is gone.
    bool serveQueued();
    bool flush() { return xcb_flush(m_connection.get()) > 0; }
    // Handles the events xcb holds or can read without waiting; true when there was one.
    bool dispatch();
    std::optional<Clock::time_point> deadline() const;

private:
    std::optional<xcb_timestamp_t> serverTime();
    bool waitForEvent(Clock::time_point deadline);
    void askManagerToSave();
    bool ownedByAnotherKeeper();
    void answer(const xcb_selection_request_event_t &request);
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    bool putData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                 const std::string &bytes);
    // The targets that carry the copy itself: the text's, or image/png.
    std::vector<xcb_atom_t> dataTargets() const;

    xcbutil::Connection m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_timestamp_t m_ownedSince = XCB_CURRENT_TIME;
    std::optional<xcb_timestamp_t> m_firstTime; // of the window's first property change
    std::size_t m_maxBytes = 0;
    std::string m_data; // UTF-8 text, or a PNG file
    Payload m_payload;
    std::optional<std::string> m_latin1; // a text's, where it has one
    bool m_holds = false;
    xcb_window_t m_handedFrom = XCB_NONE;
    bool m_owner = false;  // CLIPBOARD is still the keeper's own
    bool m_saving = false; // a clipboard manager was asked and has not answered
    Clock::time_point m_saveDeadline;

    xcb_atom_t m_clipboard = XCB_NONE, m_manager = XCB_NONE, m_saveTargets = XCB_NONE,
               m_targets = XCB_NONE, m_timestamp = XCB_NONE, m_multiple = XCB_NONE,
               m_atomPair = XCB_NONE, m_utf8String = XCB_NONE, m_text = XCB_NONE,
               m_mimeText = XCB_NONE, m_mimeUtf8 = XCB_NONE, m_saveProperty = XCB_NONE,
               m_timeProperty = XCB_NONE, m_checkProperty = XCB_NONE, m_mark = XCB_NONE,
               m_png = XCB_NONE;
};

} // namespace zib::clipkeeper
