#include "clipkeeper/launch.h"

#include "clipkeeper/handoff.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zib::clipkeeper {

namespace {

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
// in the child always makes a fresh descriptor, even when the program runs with one closed.
bool makePipe(Descriptor &read, Descriptor &write) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (fds[i] > 2)
            continue;
        const int moved = fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
        close(fds[i]);
        fds[i] = moved;
    }
    read.reset(fds[0]);
    write.reset(fds[1]);
    return read.get() >= 0 && write.get() >= 0;
}

int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// Writes all of data before the deadline; false when the reader is gone or too slow.
bool writeBefore(int fd, const std::string &data, std::chrono::steady_clock::time_point deadline) {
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

enum class Answer { Owned, Ended, None };

// Reads until the line "owned", the end of the pipe or the deadline.
Answer readOwned(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string got;
    while (got.find('\n') == std::string::npos && got.size() < 64) {
        pollfd p{fd, POLLIN, 0};
        const int wait = millisecondsLeft(deadline);
        if (wait == 0)
            return Answer::None;
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Answer::None;
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return got.empty() ? Answer::Ended : Answer::None;
        if (n < 0)
            return Answer::None;
        got.append(buffer, std::size_t(n));
    }
    return got.rfind("owned\n", 0) == 0 ? Answer::Owned : Answer::None;
}

// The exit status of a keeper that closed its output without a word, once it has ended;
// -1 when it runs on past the deadline.
int reapBefore(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 && errno != EINTR)
            return -1;
        if (millisecondsLeft(deadline) == 0)
            return -1;
        poll(nullptr, 0, 1);
    }
}

} // namespace

Launch launchKeeper(const std::string &program, std::uint32_t owner, std::string_view utf8,
                    std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    Launch start;
    Descriptor inRead, inWrite, outRead, outWrite;
    if (!makePipe(inRead, inWrite) || !makePipe(outRead, outWrite))
        return start;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The keeper starts with no signal blocked or ignored, whatever the program had set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The keeper gets the text on its input alone, never as an argument others can read.
    char *argv[] = {const_cast<char *>("zib-clipkeeper"), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return start;
    start.pid = pid;
    start.outcome = Launch::Failed;
    inRead.reset();
    outWrite.reset();

    // A keeper that ends before reading must not end the program with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    fcntl(inWrite.get(), F_SETFL, fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);
    const bool sent = writeBefore(inWrite.get(), formatHandOff(owner, utf8), deadline);
    inWrite.reset(); // the end of input closes the hand-off
    sigaction(SIGPIPE, &previous, nullptr);

    switch (sent ? readOwned(outRead.get(), deadline) : Answer::None) {
    case Answer::Owned:
        start.outcome = Launch::Kept;
        break;
    case Answer::Ended:
        start.exitStatus = reapBefore(pid, deadline);
        break;
    case Answer::None:
        break;
    }
    return start;
}

} // namespace zib::clipkeeper
