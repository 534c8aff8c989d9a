/*
 * Starts the keeper process, hands it the text through one pipe, reads its report back through
 * another and reaps the process, all against a single deadline. The report's text form is written
 * and parsed here too: both directions share one table of words and one end marker, so a change
 * there must reach the keeper and its starter together. Reading collects bytes until they parse as
 * a whole report, which is why the parser answers nothing for a partial one. Two helpers then turn
 * a parsed report into a yes or no and into lines for a person.
 */
#include "clipkeeper/report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to the keeper unchanged, which looks up DISPLAY in it.
extern char **environ;

namespace zib::clipkeeper {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a keeper that serves may take to leave its serving child and end.
constexpr auto kForkWait = std::chrono::seconds(1);

constexpr std::string_view kEnd = "end";

// Used in both directions. A state missing here would be written as an empty word, which parseSide
// then rejects.
const std::pair<SideState, std::string_view> kWords[] = {
    {SideState::Absent, "absent"},
    {SideState::Held, "held"},
    {SideState::Refused, "refused"},
    {SideState::Failed, "failed"},
};

std::string_view wordOf(SideState state) {
    for (const auto &[s, word] : kWords)
        if (s == state)
            return word;
    return {};
}

// "held", "failed the reason": nothing for an unknown word or a reason where none belongs.
std::optional<SideReport> parseSide(std::string_view rest) {
    // Only the first space splits, so a reason keeps its own spaces. Without a space, substr up to
    // npos takes the whole text as the word.
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    const std::string_view reason =
        space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    for (const auto &[state, known] : kWords) {
        if (word != known)
            continue;
        // A reason must be there exactly when the word is "failed". A bare "failed" compares true
        // with true and is rejected, "held x" compares false with false and is rejected, and
        // "held" passes.
        if ((state == SideState::Failed) == reason.empty())
            return std::nullopt;
        return SideReport{state, std::string(reason)};
    }
    return std::nullopt;
}

// Owns one descriptor, with -1 for none. Copying is deleted because two owners would close the
// same number twice, perhaps after it had been reused for something else.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A close-on-exec pipe with both ends above the standard descriptors, so the dup2 onto 0 or 1
// in the child always makes a fresh descriptor, even when the caller runs with one closed.
bool makePipe(Descriptor &read, Descriptor &write) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // With standard input closed, pipe2 may return 0 and 3: the 0 is then duplicated to 4 and
    // closed. Left at 0, the report pipe's write end would be overwritten by the child's first
    // dup2.
    for (int &fd : fds) {
        if (fd > 2)
            continue;
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        fd = moved;
    }
    // A failed fcntl leaves -1 in its slot. Handing both over before the check lets the owner
    // close the end that did work.
    read.reset(fds[0]);
    write.reset(fds[1]);
    return read.get() >= 0 && write.get() >= 0;
}

// Rounds down, so less than a millisecond left counts as 0, which callers take as time run out. It
// is never negative, since poll would wait without limit on that.
int millisecondsLeft(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// Reads until a whole report, the end of the pipe or the deadline.
std::optional<Report> readReport(int fd, SteadyClock::time_point deadline) {
    std::string got;
    while (got.size() < 4096) {
        // Parsed before the deadline is looked at, so a report completed by the last read still
        // counts. Incomplete and malformed text look alike here: a malformed report is given up at
        // the end of the pipe, the deadline or the size limit.
        if (auto report = parseReport(got))
            return report;
        pollfd p{fd, POLLIN, 0};
        const int wait = millisecondsLeft(deadline);
        if (wait == 0)
            return std::nullopt;
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        got.append(buffer, std::size_t(n));
    }
    return std::nullopt;
}

// The status of a keeper that has ended, or -1 when it still runs at the deadline. A pidfd
// wakes the wait the moment it ends; without one, it looks every millisecond.
int reapBefore(pid_t pid, SteadyClock::time_point deadline) {
    // Where pidfd_open fails this holds -1, and the poll below gets no descriptors and serves as a
    // one millisecond sleep.
    Descriptor ended(int(syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        int status = 0;
        // Asked before the deadline is checked, so a process that has already ended is reaped even
        // with no time left. Death by a signal is reported as in a shell: signal 9 gives 137.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const int wait = millisecondsLeft(deadline);
        if ((done < 0 && errno != EINTR) || wait == 0)
            return -1;
        pollfd p{ended.get(), POLLIN, 0};
        poll(ended.get() >= 0 ? &p : nullptr, ended.get() >= 0 ? 1 : 0,
             ended.get() >= 0 ? wait : 1);
    }
}

} // namespace

// The deadline matters only once the pipe is full: data that fits is written even when time has
// run out. The caller must have SIGPIPE ignored, or a vanished reader ends the process instead of
// making write fail.
bool writeBefore(int fd, std::string_view data, std::chrono::steady_clock::time_point deadline) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put > 0) {
            done += std::size_t(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN)
            return false;
        pollfd p{fd, POLLOUT, 0};
        const int wait = millisecondsLeft(deadline);
        if (wait == 0 || (poll(&p, 1, wait) < 0 && errno != EINTR))
            return false;
    }
    return true;
}

std::string formatReport(const Report &report) {
    std::string out;
    for (const auto &[name, side] : {std::pair<const char *, const SideReport &>{"x", report.x},
                                     {"wayland", report.wayland}}) {
        out += name;
        out += ' ';
        out += wordOf(side.state);
        // An empty reason goes out as "unknown", because parseSide refuses "failed" without one.
        if (side.state == SideState::Failed) {
            out += ' ';
            // One line a side, whatever the reason holds.
            for (const char c : side.reason.empty() ? std::string("unknown") : side.reason)
                out += c == '\n' ? ' ' : c;
        }
        out += '\n';
    }
    out += kEnd;
    out += '\n';
    return out;
}

std::optional<Report> parseReport(std::string_view output) {
    Report report;
    bool seenX = false, seenWayland = false;
    while (!output.empty()) {
        const std::size_t newline = output.find('\n');
        if (newline == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = output.substr(0, newline);
        output.remove_prefix(newline + 1);
        // Whatever follows the end line is ignored. The sides may come in either order, but both
        // must have been seen by now.
        if (line == kEnd)
            return seenX && seenWayland ? std::optional<Report>(report) : std::nullopt;
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = line.substr(0, space);
        bool *seen = name == "x" ? &seenX : name == "wayland" ? &seenWayland : nullptr;
        const auto side = parseSide(line.substr(space + 1));
        if (!seen || *seen || !side)
            return std::nullopt;
        *seen = true;
        (name == "x" ? report.x : report.wayland) = *side;
    }
    // Reached for empty output, as on readReport's first pass, and for whole lines with no end
    // line yet.
    return std::nullopt;
}

bool holdsEverywhere(const Report &report) {
    const auto fine = [](const SideReport &side) {
        return side.state == SideState::Held || side.state == SideState::Absent;
    };
    // Absent passes as fine, so the last condition is needed to make a report with both sides
    // absent false.
    return fine(report.x) && fine(report.wayland) &&
           (report.x.state == SideState::Held || report.wayland.state == SideState::Held);
}

std::vector<std::string> describeFailures(const Report &report) {
    std::vector<std::string> lines;
    for (const auto &[name, side] :
         {std::pair<const char *, const SideReport &>{"the X clipboard", report.x},
          {"the Wayland clipboard", report.wayland}}) {
        if (side.state == SideState::Failed)
            lines.push_back(std::string(name) + " does not have the text: " + side.reason);
        else if (side.state == SideState::Refused)
            lines.push_back(std::string(name) +
                            " does not have the text: another program copied since");
    }
    // With no line so far, each side is held or absent, so failing holdsEverywhere means both are
    // absent.
    if (lines.empty() && !holdsEverywhere(report))
        lines.push_back("no clipboard to keep the text on: no X or Wayland display is named");
    return lines;
}

Launch launchKeeper(const std::string &program, const HandOff &handOff,
                    std::chrono::milliseconds wait, Caller caller) {
    // One deadline covers sending, reading and reaping: time spent on one step is gone for the
    // next.
    const auto deadline = SteadyClock::now() + wait;
    Launch launch;
    Descriptor inRead, inWrite, outRead, outWrite;
    if (program.empty() || !makePipe(inRead, inWrite) || !makePipe(outRead, outWrite))
        return launch;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The copies made by dup2 survive the exec while the close-on-exec originals do not. A keeper
    // that kept its own copy of inWrite would never see the end of its input.
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The keeper starts with no signal blocked or ignored, whatever the caller had set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string windowless(kWindowlessArgument);
    char *argv[] = {const_cast<char *>("zib-clipkeeper"),
                    handOff.windowless ? windowless.data() : nullptr, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return launch;
    launch.pid = pid;
    launch.started = true;
    // The keeper's ends must be closed here too. Holding outWrite would hide the end of the pipe
    // when the keeper dies, and holding inRead would keep a write to a dead keeper from failing.
    inRead.reset();
    outWrite.reset();

    // A keeper that ends before reading must not end the caller with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // This setting belongs to the whole process, not the thread, so the previous one is put back
    // as soon as the writing is over.
    sigaction(SIGPIPE, &ignore, &previous);
    // writeBefore can keep its deadline only if write does not block. The flag affects this end
    // alone, and the keeper's reads still block.
    fcntl(inWrite.get(), F_SETFL, fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);
    const bool sent = writeBefore(
        inWrite.get(), formatHandOff(handOff.owner, handOff.data, handOff.payload), deadline);
    inWrite.reset(); // the end of input closes the hand-off
    sigaction(SIGPIPE, &previous, nullptr);

    if (sent)
        launch.report = readReport(outRead.get(), deadline);
    // A keeper that serves does so in a child of its own, and the started process ends
    // right after its report; one that holds nothing ends, and its status tells why.
    const auto held = [](const SideReport &side) { return side.state == SideState::Held; };
    const bool serving = launch.report && (held(launch.report->x) || held(launch.report->wayland));
    if (serving && caller == Caller::Ending)
        return launch;
    // A serving keeper normally forks and ends at once, but if its fork fails the started process
    // itself serves on. Hence the shorter limit: with three seconds left this waits one, with 200
    // ms left it waits 200 ms, and then leaves exitStatus at -1.
    launch.exitStatus =
        reapBefore(pid, serving ? std::min(deadline, SteadyClock::now() + kForkWait) : deadline);
    return launch;
}

std::string keeperBesideExecutable() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error, so a result that fills the buffer is treated as
    // unreadable.
    if (n <= 0 || std::size_t(n) >= path.size())
        return {}; // never a name the working directory or PATH could answer
    path.resize(std::size_t(n));
    // The slash is kept: "/usr/bin/zib" gives "/usr/bin/zib-clipkeeper".
    return path.substr(0, path.rfind('/') + 1) + "zib-clipkeeper";
}

} // namespace zib::clipkeeper
