#include "paste/report.h"

#include "xcbutil/xcb.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <string>

namespace zib::paste {

namespace {

using xcbutil::own;

bool owned(xcb_connection_t *x, const std::string &selection) {
    const xcb_atom_t atom = xcbutil::internAtom(x, selection.c_str());
    const auto reply =
        own(xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

// _NET_WM_NAME of the window manager's check window, or "unnamed".
std::string windowManagerName(xcb_connection_t *x, xcb_window_t check) {
    const std::vector<xcb_atom_t> atoms = xcbutil::internAtoms(x, {"_NET_WM_NAME", "UTF8_STRING"});
    const auto reply = own(xcb_get_property_reply(
        x, xcb_get_property(x, 0, check, atoms[0], atoms[1], 0, 64), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0)
        return "unnamed";
    return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                       std::size_t(xcb_get_property_value_length(reply.get())));
}

} // namespace

void reportX11(std::FILE *out) {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fputs("x11 unset\n", out);
        return;
    }
    int screen = 0;
    xcbutil::Connection connection(xcb_connect(display, &screen));
    xcb_connection_t *x = connection.get();
    if (xcb_connection_has_error(x)) {
        std::fputs("x11 unreachable\n", out);
        return;
    }
    std::fputs("x11 reachable\n", out);
    const xcb_window_t check = xcbutil::runningWindowManager(x);
    std::fprintf(out, "x11-window-manager %s\n",
                 check == XCB_NONE ? "" : windowManagerName(x, check).c_str());
    std::fprintf(out, "x11-tray %s\n",
                 owned(x, "_NET_SYSTEM_TRAY_S" + std::to_string(screen)) ? "yes" : "no");
    std::fprintf(out, "x11-clipboard-manager %s\n", owned(x, "CLIPBOARD_MANAGER") ? "yes" : "no");
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(x, &xcb_test_id);
    std::fprintf(out, "x11-xtest %s\n", xtest && xtest->present ? "yes" : "no");
}

} // namespace zib::paste
