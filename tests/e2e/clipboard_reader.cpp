// Reads CLIPBOARD as a clipboard manager does: at each change of its owner it asks the new
// owner for UTF8_STRING at once, and prints one line: "text" and the bytes in hex, or
// "unanswered" when it refused or no answer came within two seconds. Prints "ready" once it
// watches.

#include "xcbutil/xcb.h"

#include <chrono>
#include <cstdio>
#include <string>

int main() {
    using Clock = std::chrono::steady_clock;
    const zib::xcbutil::Connection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return 2;
    const auto atoms = zib::xcbutil::internAtoms(c, {"CLIPBOARD", "UTF8_STRING", "ZIB_READ"});
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, zib::xcbutil::rootWindow(c), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::uint8_t ownerEvents = zib::xcbutil::watchSelectionOwner(c, window, atoms[0]);
    if (ownerEvents == 0)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);

    while (const auto event = zib::xcbutil::nextEvent(c, Clock::time_point::max())) {
        const auto change = zib::xcbutil::ownerChange(*event, ownerEvents);
        if (!change || change->owner == XCB_NONE || change->owner == window)
            continue;
        const auto text = zib::xcbutil::readSelection(c, window, atoms[0], atoms[1], atoms[2],
                                                      change->selectionTime,
                                                      Clock::now() + std::chrono::seconds(2));
        std::string line = text ? "text" : "unanswered";
        for (const unsigned char byte : text.value_or(std::string())) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", byte);
            line += hex;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}
