#include "platform/signals.h"

#include "platform/clipboard.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace zib::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

int g_writeEnd = -1; // the handler's end of the self-pipe

std::vector<std::function<void()>> &stepsBeforeEnding() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

void noteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!write(g_writeEnd, &number, 1);
    errno = saved;
}

[[noreturn]] void endBy(int signal) {
    takeStepsBeforeEnding();
    handOffClipboard();
    std::fflush(nullptr);
    // The default action, so whoever waits for the process sees the signal that ended it.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // a signal whose default action is not to end the process
}

} // namespace

void beforeEnding(std::function<void()> step) {
    stepsBeforeEnding().push_back(std::move(step));
}

void takeStepsBeforeEnding() {
    std::vector<std::function<void()>> steps;
    std::swap(steps, stepsBeforeEnding());
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)();
}

void handOffClipboardOnSignals() {
    if (g_writeEnd >= 0 || !QCoreApplication::instance())
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeEnd = fds[1];
    auto *notifier =
        new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = fds[0]] {
        unsigned char number = 0;
        if (read(fd, &number, 1) == 1)
            endBy(number);
    });
    struct sigaction noted = {};
    noted.sa_handler = noteSignal;
    sigemptyset(&noted.sa_mask);
    noted.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal ignored at the start (nohup, a shell's background job) stays ignored.
        struct sigaction previous = {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            sigaction(signal, &noted, nullptr);
    }
}

} // namespace zib::platform
