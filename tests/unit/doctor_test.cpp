/*
 * Feeds hand-made desktop facts to the code that words the doctor's advice and looks for the
 * expected phrases in its output. In the table test, the display names, the keeper and the
 * helper's outcome are set directly. readReport then parses a canned report into the same
 * DesktopFacts, and doctorLines turns the whole into text. The second test passes no report at
 * all, so it covers what is said when nothing came back from the helper.
 */
#include "cli/doctor.h"

#include <gtest/gtest.h>

#include <string>

namespace zib::cli {
namespace {

// The lines are joined with nothing between them, so a "\n" in an expected phrase must come from
// doctorLines itself. A phrase that ends in "\n" pins the end of its line; one without it leaves
// the rest of the line open.
std::string joined(const DesktopFacts &facts) {
    std::string text;
    for (const std::string &line : doctorLines(facts))
        text += line;
    return text;
}

TEST(Doctor, EachDesktopGetsTheLinesOfWhatItHasAndWhatToDoAboutTheRest) {
    struct Case {
        const char *what;
        const char *display, *wayland;
        // One fact to a line, the key first and the value after a space. A value may be empty, as
        // for x11-window-manager under XWayland, and wayland-global repeats, once for each global.
        const char *report;
        // Empty in the one case that expects zib-clipkeeper to be reported as not found.
        const char *keeper;
        // Each phrase only has to occur somewhere in the text. Neither their order nor any further
        // line is checked.
        std::vector<const char *> said;
    };
    // Neighbouring cases differ in the fact that decides the advice. With portal-version 2, the
    // token "none" gives "asks once" and "saved" gives "permission given before is kept", while
    // version 1 gives "asks each time". Likewise, without org_kde_kwin_fake_input, the KWin
    // decoration global turns "the compositor is not KDE's" into the hint about the desktop entry.
    const Case cases[] = {
        {"X11 with a clipboard manager and no XTest",
         ":3",
         "",
         "x11 reachable\nx11-window-manager xfwm4\nx11-tray yes\nx11-clipboard-manager yes\n"
         "x11-xtest no\nwayland unset\n",
         "/k",
         {"session: X11 on :3\n", "window manager: xfwm4\n",
          "kept on X11 by the running clipboard manager\n", "offers no XTest extension",
          "(KDE's fake input, org_kde_kwin_fake_input): not here: no Wayland display\n"}},
        {"XWayland on a compositor without clipboard control",
         ":1",
         "wayland-1",
         "x11 reachable\nx11-window-manager \nx11-tray no\nx11-xtest yes\nwayland reachable\n"
         "wayland-global wl_seat\n",
         "/k",
         {"session: XWayland", "works, into X11 (XWayland) windows only\n",
          "from a window that takes the focus for a moment",
          "typing (Wayland virtual keyboard): not used",
          "(RemoteDesktop portal, GNOME and others): not used: with DISPLAY set ZIB pastes "
          "through X11\n"}},
        {"native Wayland without a virtual keyboard, the keeper missing",
         "",
         "wayland-0",
         "x11 unset\nportal-remote-desktop no-bus\nwayland reachable\n"
         "wayland-global zwlr_data_control_manager_v1\n",
         "",
         {"session: native Wayland on wayland-0", "zib-clipkeeper cannot be found",
          "offers no zwp_virtual_keyboard_v1",
          "(KDE's fake input, org_kde_kwin_fake_input): not here: the compositor is not KDE's",
          "(RemoteDesktop portal, GNOME and others): not here: no session bus"}},
        {"KWin granting its fake input",
         "",
         "wayland-0",
         "x11 unset\nportal-remote-desktop keyboard\nportal-version 2\nportal-token none\n"
         "wayland reachable\nwayland-global org_kde_kwin_server_decoration_manager\n"
         "wayland-global org_kde_kwin_fake_input\n",
         "/k",
         {"(KDE's fake input, org_kde_kwin_fake_input): works for zib --copy KEY --paste, for "
          "the characters that a key of the keyboard layout types",
          "(RemoteDesktop portal, GNOME and others): not used: the compositor's own way above "
          "comes first\n"}},
        {"KWin without the grant, a portal that asks",
         "",
         "wayland-0",
         "x11 unset\nportal-remote-desktop keyboard\nportal-version 2\nportal-token none\n"
         "wayland reachable\nwayland-global org_kde_kwin_server_decoration_manager\n",
         "/k",
         {"not here: KWin shows it only to a program whose desktop entry",
          "share/applications/zib-paste.desktop",
          "(RemoteDesktop portal, GNOME and others): works for zib --copy KEY --paste, any "
          "character; the desktop asks once, the first time, and the permission is kept\n"}},
        {"GNOME, the permission given before",
         "",
         "wayland-0",
         "x11 unset\nportal-remote-desktop keyboard\nportal-version 2\nportal-token saved\n"
         "wayland reachable\nwayland-global wl_seat\n",
         "/k",
         {"the permission given before is kept\n"}},
        {"a portal of the first version",
         "",
         "wayland-0",
         "x11 unset\nportal-remote-desktop keyboard\nportal-version 1\nwayland reachable\n",
         "/k",
         {"the desktop asks each time, since its portal keeps no permission\n"}},
        {"a portal without a remote desktop",
         "",
         "wayland-0",
         "x11 unset\nportal-remote-desktop no-remote-desktop\nwayland reachable\n",
         "/k",
         {"not here: the desktop portal offers no remote desktop; its backend does on GNOME"}},
        {"an X display that cannot be reached",
         ":9",
         "",
         "x11 unreachable\nwayland unset\n",
         "/k",
         {"the X display :9 cannot be reached"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so that no global or portal fact from an earlier report carries
        // over.
        DesktopFacts facts;
        // The report says only whether a display is reachable, so names such as ":3" in "X11 on
        // :3" have to come from here.
        facts.display = c.display;
        facts.waylandDisplay = c.wayland;
        facts.helperRan = true;
        facts.keeper = c.keeper;
        facts.socket = "/run/user/1/zib.socket";
        readReport(c.report, facts);
        const std::string text = joined(facts);
        for (const char *said : c.said)
            EXPECT_NE(text.find(said), std::string::npos) << "no \"" << said << "\" in\n" << text;
    }
}

// helperRan keeps its default here, and that default must read as a helper that gave no answer.
TEST(Doctor, AMissingHelperAndAChannelThatIsOffAreSaidWithWhatToDo) {
    DesktopFacts facts;
    facts.display = ":3";
    facts.channel = DesktopFacts::Channel::Off;
    // The reason is quoted word for word after "off: ".
    facts.channelProblem = "XDG_RUNTIME_DIR is open to other users";
    const std::string text = joined(facts);
    EXPECT_NE(text.find("zib-paste cannot be found or did not answer"), std::string::npos) << text;
    EXPECT_NE(text.find("single-instance channel: off: XDG_RUNTIME_DIR is open to other users"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace zib::cli
