#include "instance/channel.h"

#include "instance/descriptor.h"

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

constexpr int kPeerPatienceMs = 2000;
// Peers waited for at once; past it the one that has waited longest is dropped, so a crowd of
// silent clients never keeps out the next one, nor runs the program out of descriptors.
constexpr std::size_t kMostPeers = 64;
constexpr int kPauseWhenOutOfDescriptorsMs = 100;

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
        if (newline < 0 && std::size_t(m_line.size()) < kLongestLine)
            return;
        m_notifier->setEnabled(false);
        const QByteArray line = m_line.left(newline < 0 ? qsizetype(kLongestLine) : newline + 1);
        const std::optional<Request> request =
            line.endsWith('\n')
                ? parseRequest(std::string_view(line.constData(), std::size_t(line.size() - 1)))
                : std::nullopt;
        if (!request)
            return finish(kRefused);
        const QPointer<Peer> alive(this);
        m_answering = true;
        m_handler(*request);
        if (alive)
            finish(kAccepted);
    }

    void finish(std::string_view reply) {
        if (m_done)
            return;
        m_done = true;
        m_notifier->setEnabled(false);
        // A peer that hung up already gets nothing, and no SIGPIPE ends the program.
        if (!reply.empty())
            (void)!send(m_fd.get(), reply.data(), reply.size(), MSG_NOSIGNAL);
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

Server::Server(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

Server::~Server() {
    stop();
}

bool Server::listen(const std::string &socket, QString *why) {
    sockaddr_un address;
    if (!socketAddress(socket, &address)) {
        *why = QStringLiteral("the path is too long for a socket");
        return false;
    }
    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listening.get() < 0 ||
        bind(listening.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        chmod(socket.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listening.get(), 32) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (lstat(socket.c_str(), &info) == 0) {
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
    if (lstat(m_path.c_str(), &info) == 0 && info.st_dev == m_socketDevice &&
        info.st_ino == m_socketInode)
        unlink(m_path.c_str());
}

Claim claim(const Place &place, Request request, Server &server, std::chrono::milliseconds wait) {
    if (place.socket.empty())
        return {Claim::Alone, QString::fromStdString(place.problem)};
    const QString socket = QFile::decodeName(QByteArray::fromStdString(place.socket));
    const QString lockPath = QFile::decodeName(QByteArray::fromStdString(place.lock));
    QLockFile lock(lockPath);
    if (!lock.tryLock(int(wait.count())))
        return {Claim::Alone, QStringLiteral("cannot lock %1").arg(lockPath)};
    switch (handOver(place.socket, request, wait)) {
    case Delivery::Delivered:
        return {Claim::HandedOver, {}};
    case Delivery::NoAnswer:
        return {Claim::NoAnswer,
                QStringLiteral("the ZIB that runs did not answer at %1").arg(socket)};
    case Delivery::NoneRunning:
        break;
    }
    // Nobody answers at the socket: it is a crashed zib's, or none is there.
    unlink(place.socket.c_str());
    QString why;
    if (!server.listen(place.socket, &why))
        return {Claim::Alone, QStringLiteral("cannot listen at %1: %2").arg(socket, why)};
    return {Claim::Serving, {}};
}

} // namespace zib::instance
