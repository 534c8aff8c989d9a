#include "instance/channel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zib::instance {

namespace {

constexpr qint64 kLongestLine = 16;
constexpr int kPeerPatienceMs = 2000;
// Peers waited for at once; past it the one that has waited longest is dropped, so a crowd of
// silent clients never keeps out the next one, nor runs the program out of descriptors.
constexpr std::size_t kMostPeers = 64;
constexpr int kPauseWhenOutOfDescriptorsMs = 100;
const QByteArray kAccepted = "ok\n";
const QByteArray kRefused = "error\n";

// The display's name as a file name: the screen number dropped (":0.0" is ":0"), and every
// character outside a safe set replaced, so no display name can reach another folder.
QString displayKey(QString display) {
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    for (QChar &c : display)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') &&
            c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return display.isEmpty() ? QStringLiteral("default") : display;
}

// The peer's user, as the kernel saw it connect.
bool sameUser(int peer) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    Q_UNUSED(peer);
    return true; // the socket's folder and mode already keep others out
#endif
}

enum class Delivery { Delivered, NoneRunning, NoAnswer };

// The socket's path as an address; false when it does not fit.
bool addressOf(const QString &socket, sockaddr_un *address) {
    const QByteArray path = QFile::encodeName(socket);
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

int msLeft(const QDeadlineTimer &deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Waits for events on fd until the deadline; false when it passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, msLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Delivery deliver(const QString &socket, Request request, std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    sockaddr_un address;
    if (!addressOf(socket, &address))
        return Delivery::NoneRunning;
    const Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (client.get() < 0)
        return Delivery::NoneRunning;
    // A server whose queue is full is busy, not gone: it is asked again until the deadline.
    while (::connect(client.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
           0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || deadline.hasExpired())
            return Delivery::NoneRunning;
        poll(nullptr, 0, 10);
    }
    const QByteArray line = requestLine(request);
    qsizetype sent = 0;
    while (sent < line.size()) {
        const ssize_t n =
            send(client.get(), line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR &&
                 (errno != EAGAIN || !waitFor(client.get(), POLLOUT, deadline)))
            return Delivery::NoAnswer;
    }
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < kLongestLine) {
        if (!waitFor(client.get(), POLLIN, deadline))
            break;
        char buffer[kLongestLine];
        const ssize_t n = read(client.get(), buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break;
        if (n > 0)
            reply.append(buffer, n);
    }
    return reply == kAccepted ? Delivery::Delivered : Delivery::NoAnswer;
}

} // namespace

// One client of the server: its line is read as it comes, answered once, and the connection
// closed. It deletes itself.
class Peer : public QObject {
public:
    // Hangs up on a peer that has not sent its line yet; false when it is being answered.
    bool dropIfWaiting() {
        if (m_answering || m_done)
            return false;
        finish({});
        return true;
    }

    Peer(int fd, const Server::Handler &handler, QObject *parent)
        : QObject(parent), m_fd(fd), m_handler(handler),
          m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
        // A peer that never sends its line is not kept waiting for; one being answered is.
        QTimer::singleShot(kPeerPatienceMs, this, [this] {
            if (!m_answering)
                finish({});
        });
    }

private:
    void readSome() {
        char buffer[kLongestLine];
        const ssize_t n = read(m_fd.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0)
            return finish({}); // gone before its line ended
        m_line.append(buffer, n);
        const qsizetype newline = m_line.indexOf('\n');
        if (newline < 0 && m_line.size() < kLongestLine)
            return;
        m_notifier->setEnabled(false);
        const QByteArray line = m_line.left(newline < 0 ? kLongestLine : newline + 1);
        const std::optional<Request> request =
            line.endsWith('\n') ? parseRequest(line.chopped(1)) : std::nullopt;
        if (!request)
            return finish(kRefused);
        const QPointer<Peer> alive(this);
        m_answering = true;
        m_handler(*request);
        if (alive)
            finish(kAccepted);
    }

    void finish(const QByteArray &reply) {
        if (m_done)
            return;
        m_done = true;
        m_notifier->setEnabled(false);
        // A peer that hung up already gets nothing, and no SIGPIPE ends the program.
        if (!reply.isEmpty())
            (void)!send(m_fd.get(), reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        close(m_fd.release());
        deleteLater();
    }

    Descriptor m_fd;
    const Server::Handler &m_handler;
    QSocketNotifier *m_notifier;
    QByteArray m_line;
    bool m_answering = false;
    bool m_done = false;
};

QByteArray requestLine(Request request) {
    return request == Request::Show ? QByteArrayLiteral("show\n") : QByteArrayLiteral("toggle\n");
}

std::optional<Request> parseRequest(const QByteArray &line) {
    if (line == "show")
        return Request::Show;
    if (line == "toggle")
        return Request::Toggle;
    return std::nullopt;
}

Place placeFor(const QString &runtimeDir, const QString &display) {
    Place place;
    if (runtimeDir.isEmpty()) {
        place.problem = QStringLiteral("XDG_RUNTIME_DIR is not set");
        return place;
    }
    struct stat info {};
    if (stat(QFile::encodeName(runtimeDir).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        place.problem = QStringLiteral("XDG_RUNTIME_DIR %1 is no folder").arg(runtimeDir);
        return place;
    }
    if (info.st_uid != geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        place.problem =
            QStringLiteral("XDG_RUNTIME_DIR %1 is not private to this user").arg(runtimeDir);
        return place;
    }
    const QString stem = runtimeDir + QStringLiteral("/zib-") + displayKey(display);
    place.socket = stem + QStringLiteral(".socket");
    place.lock = stem + QStringLiteral(".lock");
    return place;
}

Place placeFromEnvironment() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return placeFor(qEnvironmentVariable("XDG_RUNTIME_DIR"), display);
}

Server::Server(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

Server::~Server() {
    stop();
}

bool Server::listen(const QString &socket, QString *why) {
    sockaddr_un address;
    if (!addressOf(socket, &address)) {
        *why = QStringLiteral("the path is too long for a socket");
        return false;
    }
    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const QByteArray path = QFile::encodeName(socket);
    if (listening.get() < 0 ||
        bind(listening.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listening.get(), 32) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (lstat(path.constData(), &info) == 0) {
        m_socketDevice = info.st_dev;
        m_socketInode = info.st_ino;
    }
    m_fd = listening.release();
    m_path = socket;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptPeers(); });
    return true;
}

void Server::acceptPeers() {
    for (;;) {
        const int peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                // The pending connection keeps the socket readable: wait instead of spinning.
                m_notifier->setEnabled(false);
                QTimer::singleShot(kPauseWhenOutOfDescriptorsMs, this,
                                   [this] { m_notifier->setEnabled(true); });
            }
            return;
        }
        if (!sameUser(peer)) {
            close(peer);
            continue;
        }
        makeRoomForAPeer();
        m_peers.emplace_back(new Peer(peer, m_handler, this));
    }
}

void Server::makeRoomForAPeer() {
    m_peers.erase(std::remove_if(m_peers.begin(), m_peers.end(),
                                 [](const QPointer<Peer> &peer) { return peer.isNull(); }),
                  m_peers.end());
    if (m_peers.size() < kMostPeers)
        return;
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it)
        if ((*it)->dropIfWaiting()) {
            m_peers.erase(it);
            return;
        }
}

void Server::stop() {
    if (m_fd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    close(std::exchange(m_fd, -1));
    // Only the socket this server made: a zib that took the channel over since keeps its own.
    struct stat info {};
    if (lstat(QFile::encodeName(m_path).constData(), &info) == 0 && info.st_dev == m_socketDevice &&
        info.st_ino == m_socketInode)
        QFile::remove(m_path);
}

Claim claim(const Place &place, Request request, Server &server, std::chrono::milliseconds wait) {
    if (place.socket.isEmpty())
        return {Claim::Alone, place.problem};
    QLockFile lock(place.lock);
    if (!lock.tryLock(int(wait.count())))
        return {Claim::Alone, QStringLiteral("cannot lock %1").arg(place.lock)};
    switch (deliver(place.socket, request, wait)) {
    case Delivery::Delivered:
        return {Claim::HandedOver, {}};
    case Delivery::NoAnswer:
        return {Claim::NoAnswer,
                QStringLiteral("the ZIB that runs did not answer at %1").arg(place.socket)};
    case Delivery::NoneRunning:
        break;
    }
    // Nobody answers at the socket: it is a crashed zib's, or none is there.
    QFile::remove(place.socket);
    QString why;
    if (!server.listen(place.socket, &why))
        return {Claim::Alone, QStringLiteral("cannot listen at %1: %2").arg(place.socket, why)};
    return {Claim::Serving, {}};
}

} // namespace zib::instance
