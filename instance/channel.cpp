#include "instance/channel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zib::instance {

namespace {

constexpr qint64 kLongestLine = 16;
constexpr int kPeerPatienceMs = 2000;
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
bool sameUser(const QLocalSocket *peer) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) !=
        0)
        return false;
    return credentials.uid == geteuid();
#else
    Q_UNUSED(peer);
    return true; // the socket's folder and mode already keep others out
#endif
}

enum class Delivery { Delivered, NoneRunning, NoAnswer };

Delivery deliver(const QString &socket, Request request, std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(int(deadline.remainingTime())))
        return Delivery::NoneRunning;
    client.write(requestLine(request));
    client.flush();
    while (!client.canReadLine() && !deadline.hasExpired())
        if (!client.waitForReadyRead(int(deadline.remainingTime())))
            break;
    return client.readLine(kLongestLine) == kAccepted ? Delivery::Delivered : Delivery::NoAnswer;
}

} // namespace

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

Server::Server(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server.nextPendingConnection())
            serve(peer);
    });
}

bool Server::listen(const QString &socket, QString *why) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(socket))
        return true;
    *why = m_server.errorString();
    return false;
}

void Server::serve(QLocalSocket *peer) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    if (!sameUser(peer)) {
        peer->abort();
        peer->deleteLater();
        return;
    }
    // A peer that never sends its line is not kept waiting for.
    QTimer::singleShot(kPeerPatienceMs, peer, [peer] { peer->abort(); });
    connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
        if (!peer->canReadLine() && peer->bytesAvailable() < kLongestLine)
            return;
        QObject::disconnect(peer, &QLocalSocket::readyRead, nullptr, nullptr);
        QByteArray line = peer->readLine(kLongestLine);
        const std::optional<Request> request =
            line.endsWith('\n') ? parseRequest(line.chopped(1)) : std::nullopt;
        if (!request) {
            peer->write(kRefused);
            peer->disconnectFromServer();
            return;
        }
        const QPointer<QLocalSocket> alive(peer);
        m_handler(*request);
        if (alive) {
            peer->write(kAccepted);
            peer->disconnectFromServer();
        }
    });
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
    QLocalServer::removeServer(place.socket);
    QString why;
    if (!server.listen(place.socket, &why))
        return {Claim::Alone, QStringLiteral("cannot listen at %1: %2").arg(place.socket, why)};
    return {Claim::Serving, {}};
}

} // namespace zib::instance
