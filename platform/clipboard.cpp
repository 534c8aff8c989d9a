#include "platform/clipboard.h"

#include "clipkeeper/handoff.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#if ZIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

extern char **environ;

namespace zib::platform {

namespace {

constexpr auto kKeeperWait = std::chrono::milliseconds(500);

QString &copiedText() {
    static QString text;
    return text;
}

// An emptying not yet passed on to the clipboard: a text put there in the same step replaces it.
bool emptyingPending = false;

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

// Reads until the line "owned", the end of the pipe or the deadline.
bool readsOwned(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string got;
    while (got.find('\n') == std::string::npos && got.size() < 64) {
        pollfd p{fd, POLLIN, 0};
        const int wait = millisecondsLeft(deadline);
        if (wait == 0)
            return false;
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got.append(buffer, std::size_t(n));
    }
    return got.rfind("owned\n", 0) == 0;
}

// The window of this program that owns CLIPBOARD, asked of the server itself: Qt learns of a
// loss only once its event loop has run. 0 when another client owns it, or none does.
quint32 ownClipboardWindow() {
#if ZIB_HAVE_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    static const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t clipboard = atom ? atom->atom : xcb_atom_t(XCB_NONE);
    std::free(atom);
    if (clipboard == XCB_NONE)
        return 0;
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    std::free(reply);
    // Every id a client makes carries the base the server gave its connection.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if (owner == XCB_NONE || (owner & ~setup->resource_id_mask) != setup->resource_id_base)
        return 0;
    return owner;
#else
    return 0;
#endif
}

} // namespace

void QtClipboard::clear() {
    // On X11 an emptying and a text are two changes of owner, and a reader that asks between
    // them finds nothing. The emptying waits for the end of the step: a text that follows
    // takes its place, and an emptying alone still empties the clipboard.
    copiedText().clear();
    if (emptyingPending)
        return;
    emptyingPending = true;
    QTimer::singleShot(0, QGuiApplication::clipboard(), [] {
        if (!emptyingPending)
            return;
        emptyingPending = false;
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    });
}

void QtClipboard::setText(const QString &text) {
    emptyingPending = false;
    // Qt offers text/plain as UTF8_STRING, STRING and TEXT too; the keeper offers the same.
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    copiedText() = text;
}

KeeperStart startClipboardKeeper(const QString &program, quint32 owner, const QByteArray &utf8,
                                 std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    KeeperStart start;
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
    const QByteArray path = QFile::encodeName(program);
    char *argv[] = {const_cast<char *>("zib-clipkeeper"), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return start;
    start.pid = pid;
    start.result = HandOff::Failed;
    inRead.reset();
    outWrite.reset();

    // A keeper that ends before reading must not end the program with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    fcntl(inWrite.get(), F_SETFL, fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);
    const bool sent = writeBefore(
        inWrite.get(),
        clipkeeper::formatHandOff(owner, std::string_view(utf8.constData(), size_t(utf8.size()))),
        deadline);
    inWrite.reset(); // the end of input closes the hand-off
    sigaction(SIGPIPE, &previous, nullptr);

    if (sent && readsOwned(outRead.get(), deadline))
        start.result = HandOff::Kept;
    return start;
}

HandOff handOffClipboard() {
    const QString &text = copiedText();
    if (!qGuiApp || text.isEmpty() || !QGuiApplication::clipboard()->ownsClipboard())
        return HandOff::NotOwned;
    const quint32 owner = ownClipboardWindow();
    if (owner == 0)
        return HandOff::NotOwned;
    const QString keeper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/zib-clipkeeper");
    return startClipboardKeeper(keeper, owner, text.toUtf8(), kKeeperWait).result;
}

} // namespace zib::platform
