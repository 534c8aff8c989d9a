#include "platform/signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zib::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

int g_writeEnd = -1;    // the handler's end of the self-pipe
int g_endingSignal = 0; // the first signal read, touched by the event loop alone

void noteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!write(g_writeEnd, &number, 1);
    errno = saved;
}

} // namespace

bool endEventLoopOnSignals(QString *why) {
    if (g_writeEnd >= 0)
        return true;
    if (!QCoreApplication::instance()) {
        *why = QStringLiteral("no application object to read the signals in");
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        *why =
            QStringLiteral("no pipe for the signals: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    g_writeEnd = fds[1];
    auto *notifier =
        new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = fds[0]] {
        unsigned char number = 0;
        while (read(fd, &number, 1) == 1)
            if (g_endingSignal == 0) {
                g_endingSignal = number;
                QCoreApplication::exit(128 + number);
            }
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
    return true;
}

int endingSignal() {
    return g_endingSignal;
}

void endAsSignalDoes(int signal) {
    std::fflush(nullptr);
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

} // namespace zib::platform
