#include "cli/doctor.h"

#include "cli/programs.h"
#include "instance/handover.h"
#include "instance/place.h"
#include "instance/runtimefolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace zib::cli {

namespace {

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// What a private program prints on its standard output; nullopt when it cannot run or fails.
bool runForOutput(const std::string &program, const char *option, std::string &output) {
    int pipeEnds[2];
    if (program.empty() || pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        char name[] = "zib-paste";
        char *argv[] = {name, const_cast<char *>(option), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got;
    while (child > 0 &&
           ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0)
            output.append(buffer, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool offers(const DesktopFacts &facts, const char *global) {
    return std::find(facts.waylandGlobals.begin(), facts.waylandGlobals.end(), global) !=
           facts.waylandGlobals.end();
}

std::string value(const DesktopFacts &facts, const char *key) {
    const auto found = facts.report.find(key);
    return found == facts.report.end() ? std::string() : found->second;
}

// Where the virtual keyboard is offered, zib-paste uses it; KWin offers none, and shows its
// fake input only to a program its desktop entry grants it to.
std::string kdeFakeInputLine(const DesktopFacts &facts, bool wayland, bool nativeWayland,
                             bool virtualKeyboard, bool fakeInput) {
    const std::string way = "insertion by typing (KDE's fake input, org_kde_kwin_fake_input): ";
    if (!wayland)
        return way + "not here: no Wayland display";
    if (!nativeWayland)
        return way + "not used: with DISPLAY set ZIB pastes through X11";
    if (virtualKeyboard)
        return way + "not used: the virtual keyboard comes first";
    if (fakeInput)
        return way + "works for zib --copy KEY --paste, for the characters that a key of the "
                     "keyboard layout types (Shift and AltGr included, no emoji); a text with "
                     "another is not typed and stays on the clipboard";
    // Every KWin offers its own window-management globals.
    if (offers(facts, "org_kde_kwin_server_decoration_manager") ||
        offers(facts, "org_kde_plasma_shell"))
        return way + "not here: KWin shows it only to a program whose desktop entry, with the "
                     "program's full path as Exec, names it in X-KDE-Wayland-Interfaces; ZIB's "
                     "package installs share/applications/zib-paste.desktop for that: reinstall "
                     "ZIB";
    return way + "not here: the compositor is not KDE's KWin";
}

// The portal comes last: it may ask the user, the compositor's own ways never do.
std::string portalLine(const DesktopFacts &facts, bool wayland, bool nativeWayland,
                       bool compositorWay) {
    const std::string way = "insertion by typing (RemoteDesktop portal, GNOME and others): ";
    const std::string state = value(facts, "portal-remote-desktop");
    if (!wayland)
        return way + "not here: no Wayland display";
    if (!nativeWayland)
        return way + "not used: with DISPLAY set ZIB pastes through X11";
    if (compositorWay)
        return way + "not used: the compositor's own way above comes first";
    if (state == "keyboard") {
        const bool keeps = std::atoi(value(facts, "portal-version").c_str()) >= 2;
        return way + "works for zib --copy KEY --paste, any character; " +
               (!keeps ? "the desktop asks each time, since its portal keeps no permission"
                : value(facts, "portal-token") == "saved"
                    ? "the permission given before is kept"
                    : "the desktop asks once, the first time, and the permission is kept");
    }
    if (state == "no-bus")
        return way + "not here: no session bus to reach the portal (DBUS_SESSION_BUS_ADDRESS); "
                     "run zib inside the desktop's session";
    if (state == "no-portal")
        return way + "not here: no desktop portal on the session bus; install xdg-desktop-portal "
                     "and the desktop's backend (xdg-desktop-portal-gnome on GNOME)";
    if (state == "no-remote-desktop")
        return way + "not here: the desktop portal offers no remote desktop; its backend does "
                     "on GNOME (xdg-desktop-portal-gnome) and KDE (xdg-desktop-portal-kde)";
    if (state == "no-keyboard")
        return way + "not here: the desktop portal's remote desktop offers no keyboard";
    return way + "not looked for: zib-paste did not report the portal";
}

} // namespace

void readReport(const std::string &output, DesktopFacts &facts) {
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "wayland-global")
            facts.waylandGlobals.push_back(rest);
        else if (!key.empty())
            facts.report[key] = rest;
    }
}

std::vector<std::string> doctorLines(const DesktopFacts &facts) {
    std::vector<std::string> lines;
    const auto say = [&](const std::string &line) { lines.push_back(line + "\n"); };
    const bool x11 = value(facts, "x11") == "reachable";
    const bool wayland = value(facts, "wayland") == "reachable";

    if (!facts.helperRan)
        say("helper: zib-paste cannot be found or did not answer, so the display was not "
            "examined; reinstall ZIB");
    if (facts.display.empty() && facts.waylandDisplay.empty())
        say("session: none: neither DISPLAY nor WAYLAND_DISPLAY is set; run zib inside a "
            "desktop session (ssh -X sets DISPLAY)");
    else if (!facts.display.empty() && !x11)
        say("session: the X display " + facts.display +
            " cannot be reached; check DISPLAY, XAUTHORITY and that the X server runs");
    else if (x11 && !facts.waylandDisplay.empty())
        say("session: XWayland: ZIB uses X11 on " + facts.display + " under the Wayland " +
            "compositor " + facts.waylandDisplay);
    else if (x11)
        say("session: X11 on " + facts.display);
    else if (wayland)
        say("session: native Wayland on " + facts.waylandDisplay + " (no X display)");
    else
        say("session: the Wayland display " + facts.waylandDisplay +
            " cannot be reached; check WAYLAND_DISPLAY and XDG_RUNTIME_DIR");

    if (x11) {
        const std::string manager = value(facts, "x11-window-manager");
        say(manager.empty()
                ? "window manager: none; \"On Top\" cannot pin the window, and with no tray the "
                  "minimise glyph leaves it shown; start a window manager (openbox, xfwm4, "
                  "icewm)"
                : "window manager: " + manager);
        say(value(facts, "x11-tray") == "yes"
                ? "tray: an X11 notification area runs; the icon docks there"
                : "tray: no X11 notification area (_NET_SYSTEM_TRAY); a StatusNotifier tray "
                  "on D-Bus is not looked for here; without a tray the minimise glyph "
                  "iconifies the window where the window manager can; start a panel with a "
                  "notification area (trayer, tint2, xfce4-panel)");
    } else if (wayland) {
        say("window manager: the Wayland compositor, which lets no program pin its window: "
            "\"On Top\" stays off");
        say("tray: not looked for: Wayland trays are StatusNotifier items on D-Bus; without "
            "one, zib --toggle and zib --show bring the window back");
    }

    std::vector<std::string> kept;
    if (facts.keeper.empty()) {
        say("clipboard after ZIB ends: lost, unless a clipboard manager takes it: "
            "zib-clipkeeper cannot be found; reinstall ZIB");
    } else {
        if (x11)
            kept.push_back(value(facts, "x11-clipboard-manager") == "yes"
                               ? "on X11 by the running clipboard manager"
                               : "on X11 by zib-clipkeeper until another program copies");
        if (wayland) {
            const char *control =
                offers(facts, "ext_data_control_manager_v1")    ? "ext_data_control_manager_v1"
                : offers(facts, "zwlr_data_control_manager_v1") ? "zwlr_data_control_manager_v1"
                                                                : nullptr;
            kept.push_back(control ? std::string("on Wayland by zib-clipkeeper through the "
                                                 "compositor's clipboard control (") +
                                         control + ")"
                                   : "on Wayland by zib-clipkeeper from a window that takes "
                                     "the focus for a moment, since the compositor offers "
                                     "no clipboard control; where it gives that window no "
                                     "focus the copy is lost");
        }
        std::string line = "clipboard after ZIB ends: kept";
        for (std::size_t i = 0; i < kept.size(); ++i)
            line += (i ? "; " : " ") + kept[i];
        if (kept.empty())
            line = "clipboard after ZIB ends: no display to keep it on";
        say(line);
    }

    if (!x11)
        say("insertion by paste keys (X11, XTest): not here: no X display");
    else if (value(facts, "x11-xtest") != "yes")
        say("insertion by paste keys (X11, XTest): not here: the X server offers no XTest "
            "extension; start it with XTest on (Xorg and Xvfb have it by default)");
    else
        say(std::string("insertion by paste keys (X11, XTest): works") +
            (facts.waylandDisplay.empty() ? "" : ", into X11 (XWayland) windows only"));
    if (facts.display.empty() && wayland)
        say(offers(facts, "zwp_virtual_keyboard_manager_v1")
                ? "insertion by typing (Wayland virtual keyboard): works for zib --copy KEY "
                  "--paste; the window's item stays off on Wayland"
                : "insertion by typing (Wayland virtual keyboard): not here: the compositor "
                  "offers no zwp_virtual_keyboard_v1 (sway and other wlroots compositors do)");
    else if (wayland)
        say("insertion by typing (Wayland virtual keyboard): not used: with DISPLAY set ZIB "
            "pastes through X11");
    else
        say("insertion by typing (Wayland virtual keyboard): not here: no Wayland display");
    const bool nativeWayland = facts.display.empty() && wayland;
    const bool virtualKeyboard = offers(facts, "zwp_virtual_keyboard_manager_v1");
    const bool fakeInput = offers(facts, "org_kde_kwin_fake_input");
    say(kdeFakeInputLine(facts, wayland, nativeWayland, virtualKeyboard, fakeInput));
    say(portalLine(facts, wayland, nativeWayland, virtualKeyboard || fakeInput));

    switch (facts.channel) {
    case DesktopFacts::Channel::Up:
        say("single-instance channel: up at " + facts.socket + ": a ZIB runs and answers");
        break;
    case DesktopFacts::Channel::Free:
        say("single-instance channel: no ZIB runs; the next one serves it at " + facts.socket);
        break;
    case DesktopFacts::Channel::Off:
        say("single-instance channel: off: " + facts.channelProblem +
            "; a second zib then starts a second window");
        break;
    }
    return lines;
}

int runDoctor(std::FILE *out) {
    DesktopFacts facts;
    facts.display = environment("DISPLAY");
    facts.waylandDisplay = environment("WAYLAND_DISPLAY");
    std::string report;
    facts.helperRan = runForOutput(privateProgram("zib-paste"), "--report", report);
    readReport(report, facts);
    facts.keeper = privateProgram("zib-clipkeeper");
    std::string runtime = environment("XDG_RUNTIME_DIR");
    if (runtime.empty())
        runtime = instance::privateRuntimeFolder().path;
    const instance::Place place = instance::placeFor(runtime, instance::displayFromEnvironment());
    facts.socket = place.socket;
    if (place.socket.empty()) {
        facts.channel = DesktopFacts::Channel::Off;
        facts.channelProblem = place.problem;
    } else if (instance::listening(place.socket)) {
        facts.channel = DesktopFacts::Channel::Up;
    }
    for (const std::string &line : doctorLines(facts))
        std::fputs(line.c_str(), out);
    return EXIT_SUCCESS;
}

} // namespace zib::cli
