// zib-clipkeeper: keeps the text zib last copied on the clipboard after zib has ended, on
// the X side (CLIPBOARD, XWayland's too) and on the Wayland side, wherever each is reachable.
//
// zib starts it at its end, and zib --copy at once, with the hand-off (handoff.h) on standard
// input and standard output on a pipe. The keeper starts a session of its own, takes CLIPBOARD
// over from zib's window (or outright when it names none), makes the text the Wayland
// compositor's selection, writes what became of each side (report.h) so that zib may end,
// and puts its standard streams on /dev/null; a keeper that holds a side serves from a child
// of its own, so that the started process ends at once. On X it asks a running clipboard manager to
// save the text (CLIPBOARD_MANAGER, SAVE_TARGETS). It serves the text until every side it
// holds is owned by another client, or for a day at most. A manager's answer alone proves
// nothing: a bridge to a Wayland compositor may report the save done and keep nothing. Under
// XWayland the compositor's bridge takes CLIPBOARD from the keeper as soon as the Wayland side
// holds the text, and serves X programs from the keeper's Wayland side.

#include "clipkeeper/handoff.h"
#include "clipkeeper/report.h"
#include "clipkeeper/x11side.h"
#if ZIB_KEEPER_WAYLAND
#include "clipkeeper/waylandside.h"
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

#if ZIB_KEEPER_WAYLAND
using Wayland = zib::clipkeeper::WaylandSide;
#else
// Built without libwayland-client: the keeper serves X alone.
struct Wayland {
    Wayland(std::string, zib::clipkeeper::Payload, std::string, bool) {}
    static std::string missing() { return "this keeper was built without Wayland"; }
    std::optional<std::string> connect() { return missing(); }
    bool offersControl() const { return true; }
    std::optional<std::string> take() { return missing(); }
    bool holds() const { return false; }
    Clock::time_point lastTaken() const { return {}; }
    void settle() {}
    void before() {}
    int fd() const { return -1; }
    void after(bool) {}
};
#endif

// The longest the keeper stays when nobody takes the clipboard.
constexpr auto kLongestStay = 24h;
// How long a compositor's XWayland bridge may take to give X programs the Wayland side's text.
constexpr auto kBridgeWait = 2s;

using zib::clipkeeper::Exit;
using zib::clipkeeper::kBadInput;
using zib::clipkeeper::kDone;
using zib::clipkeeper::kLostDisplay;
using zib::clipkeeper::kNoDisplay;
using zib::clipkeeper::kNotOwner;
using zib::clipkeeper::XSide;

// Closes every descriptor but the three standard ones: whatever zib or its parent let leak,
// such as a test runner's pipe, must not stay open for a day.
void closeInheritedDescriptors() {
    std::vector<int> open;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            char *end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd > 2 && fd != dirfd(dir))
                open.push_back(int(fd));
        }
        closedir(dir);
    } else {
        const long max = std::min(sysconf(_SC_OPEN_MAX), 65536L);
        for (int fd = 3; fd < max; ++fd)
            open.push_back(fd);
    }
    for (const int fd : open)
        close(fd);
}

// A session of its own and so no controlling terminal. setsid() refuses a process-group
// leader; a child of it is none.
bool startSession() {
    if (getsid(0) == getpid() || setsid() >= 0)
        return true;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0)
        _exit(kDone);
    return setsid() >= 0;
}

std::optional<std::string> readInput() {
    std::string input;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return input;
        input.append(buffer, std::size_t(got));
        if (input.size() > zib::clipkeeper::kMaxInput)
            return std::nullopt;
    }
}

void writeAll(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        data += put;
        size -= std::size_t(put);
    }
}

void quietStandardStreams() {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        dup2(null, fd);
    if (null > 2)
        close(null);
}

// How soon after the keeper's Wayland side took the selection a loss of CLIPBOARD is the
// compositor's bridge answering it, and how often the keeper takes CLIPBOARD back then.
constexpr auto kBridgeAnswer = 2s;
constexpr int kMostXRetakes = 5;
// How often the keeper looks whether an X window still has the focus meanwhile.
constexpr auto kFocusLook = 100ms;

// Serves the sides that hold the text until none does, or for a day at most.
Exit serve(XSide *x, Wayland *wayland) {
    const auto end = Clock::now() + kLongestStay;
    int xRetakes = 0;
    for (;;) {
        // Under XWayland the compositor's bridge takes CLIPBOARD as soon as the Wayland side
        // holds the text, and then lets X programs read it only while one of them has the
        // focus: once none has, the keeper's X side serves them itself again. (While one
        // has, the bridge would hand CLIPBOARD back to the Wayland side at once.)
        const bool bridgeAnswering = x && !x->holds() && wayland && wayland->holds() &&
                                     Clock::now() - wayland->lastTaken() < kBridgeAnswer &&
                                     !x->lostDisplay();
        if (bridgeAnswering && xRetakes < kMostXRetakes && !x->xWindowFocused() &&
            !x->zibCopiedAgain()) {
            ++xRetakes;
            x->takeOver(XCB_NONE);
        }
        // What came in while the keeper waited for a reply is answered before the poll,
        // which sees only what is still unread. Beside a Wayland side the X side keeps its
        // turn after the poll: the compositor's bridge takes CLIPBOARD back and forth then,
        // and handling its SelectionClear at once sets off retakes that can leave X programs
        // without the text.
        const bool beside = wayland && wayland->holds();
        if (x && x->holds() && !(beside ? x->flush() : x->serveQueued()))
            return kLostDisplay;
        const bool xHolds = x && x->holds();
        const bool waylandHolds = wayland && wayland->holds();
        if (!xHolds && !waylandHolds)
            return kDone;
        pollfd fds[2];
        nfds_t n = 0;
        auto deadline = end;
        if (xHolds) {
            fds[n++] = {x->fd(), POLLIN, 0};
            if (const auto save = x->deadline())
                deadline = std::min(deadline, *save);
        }
        if (bridgeAnswering)
            deadline = std::min(deadline, Clock::now() + kFocusLook);
        if (waylandHolds) {
            wayland->before();
            fds[n++] = {wayland->fd(), POLLIN, 0};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = poll(fds, n, int(std::clamp<long long>(left.count(), 0, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return kLostDisplay;
        nfds_t i = 0;
        if (xHolds)
            ++i, x->dispatch();
        if (waylandHolds) {
            wayland->after(ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)));
            if (!wayland->holds())
                wayland->settle();
        }
        if (Clock::now() >= end)
            return kDone;
    }
}

// Under XWayland, on a compositor without clipboard control: sets the Wayland side from the
// keeper's window, waits for the compositor's bridge to take CLIPBOARD, and reads CLIPBOARD
// back as an X program would. False when the Wayland side could not be set; the report says
// why, and the X side is the caller's to take.
bool takeThroughBridge(XSide &x, Wayland &wayland, const zib::clipkeeper::HandOff &handOff,
                       zib::clipkeeper::Report &report) {
    using zib::clipkeeper::SideReport;
    using zib::clipkeeper::SideState;
    if (handOff.owner != 0 && x.clipboardOwner() != handOff.owner) {
        report.x = {SideState::Refused, {}};
        return true;
    }
    if (const auto failure = wayland.take()) {
        report.wayland = {SideState::Failed, *failure};
        return false;
    }
    report.wayland = {SideState::Held, {}};
    const auto serveWayland = [&](int xFd, Clock::time_point deadline) {
        wayland.before();
        pollfd fds[] = {{xFd, POLLIN, 0}, {wayland.fd(), POLLIN, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = poll(fds, 2, int(std::clamp<long long>(left.count(), 0, 1000)));
        wayland.after(ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)));
    };
    // zib's window waits for this report and answers nothing meanwhile: CLIPBOARD is read
    // once the bridge has taken it from that window.
    const auto deadline = Clock::now() + kBridgeWait;
    while (handOff.owner != 0 && x.clipboardOwner() == handOff.owner && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    report.x =
        x.readsBack(deadline, serveWayland)
            ? SideReport{SideState::Held, {}}
            : SideReport{SideState::Failed,
                         "the compositor's XWayland bridge did not give X programs the text"};
    return true;
}

} // namespace

int main(int argc, char **argv) {
    using zib::clipkeeper::SideState;
    std::signal(SIGPIPE, SIG_IGN); // zib may be gone before it reads the answer
    closeInheritedDescriptors();
    if (!startSession())
        return kBadInput;
    const auto input = readInput();
    const auto handOff = input ? zib::clipkeeper::parseHandOff(*input) : std::nullopt;
    if (!handOff)
        return kBadInput;
    const bool windowless = argc > 1 && argv[1] == zib::clipkeeper::kWindowlessArgument;

    zib::clipkeeper::Report report;
    using zib::clipkeeper::SideReport;
    // Under XWayland the compositor's bridge may hand either side's text back to the other.
    const bool waylandNamed = zib::clipkeeper::waylandSessionNamed();
    const std::string mark = "application/x-zib-clipkeeper-" + std::to_string(getpid());
    std::optional<Wayland> wayland;
    std::optional<std::string> waylandFailure;
    if (waylandNamed) {
        wayland.emplace(handOff->data, handOff->payload, mark, windowless);
        waylandFailure = wayland->connect();
    }

    std::optional<XSide> x;
    bool xConnected = false;
    const char *display = std::getenv("DISPLAY");
    if (display && *display) {
        x.emplace(handOff->data, handOff->payload);
        xConnected = x->connect();
        if (xConnected && waylandNamed)
            x->setMark(mark);
        if (!xConnected)
            report.x = {SideState::Failed, std::string("cannot reach the X display ") + display};
    } else if (handOff->owner != 0) {
        report.x = {SideState::Failed, "no X display to take the clipboard over on"};
    }

    // Under XWayland a compositor without clipboard control carries each side's text to the
    // other through its bridge, which a keeper setting both sides at once would race (weston
    // ends on that): there the keeper sets the Wayland side alone.
    const bool throughBridge =
        xConnected && wayland && !waylandFailure && !wayland->offersControl() && !windowless;
    bool servesX = false;
    const auto takeX = [&] {
        if (!x->fitsOneRequest()) {
            report.x = {SideState::Failed, "the copy is larger than one request to the X server "
                                           "carries, and the keeper does not send it in parts"};
            return;
        }
        servesX = x->takeOver(handOff->owner);
        report.x = {servesX ? SideState::Held : SideState::Refused, {}};
    };
    if (throughBridge) {
        if (!takeThroughBridge(*x, *wayland, *handOff, report))
            takeX(); // the X side alone, as where no Wayland display is named
    } else if (xConnected) {
        takeX();
    }

    if (report.wayland.state != SideState::Absent) {
        // Set above, through the bridge.
    } else if (report.x.state == SideState::Refused) {
        // Another program copied after zib: its text stands on both sides.
        report.wayland = {SideState::Refused, {}};
    } else if (waylandFailure) {
        report.wayland = {SideState::Failed, *waylandFailure};
    } else if (wayland) {
        const auto failure = wayland->take();
        report.wayland =
            failure ? SideReport{SideState::Failed, *failure} : SideReport{SideState::Held, {}};
    }

    const bool holds = report.x.state == SideState::Held || report.wayland.state == SideState::Held;
    const std::string lines = zib::clipkeeper::formatReport(report);
    writeAll(STDOUT_FILENO, lines.data(), lines.size());
    // A keeper that serves goes on in a child of its own and the started process ends: a
    // program that starts it and runs on (zib's window runs for hours) reaps that process,
    // and no keeper that ends later is left a zombie of it. The fork comes after the report,
    // so zib --copy, which leaves the process to init, never waits for it. The child leads a
    // session of its own again; where fork fails the keeper serves as it is.
    if (holds && fork() > 0)
        _exit(kDone);
    setsid();
    quietStandardStreams();
    if (!holds)
        return report.x.state == SideState::Refused ? kNotOwner : kNoDisplay;
    (void)!chdir("/"); // so a day's stay keeps no mount point busy
    if (servesX)
        x->startServing();
    return serve(servesX ? &*x : nullptr,
                 report.wayland.state == SideState::Held ? &*wayland : nullptr);
}
