#pragma once

#include "instance/handover.h"
#include "instance/place.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace zib::instance {

class Peer;

// Answers the channel: the requests of the same user's clients go to the handler, anything
// else is refused and closed. Never blocks the event loop.
class Server : public QObject {
public:
    using Handler = std::function<void(Request)>;
    explicit Server(Handler handler, QObject *parent = nullptr);
    ~Server() override;
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Listens at socket, readable and writable by this user only.
    bool listen(const std::string &socket, QString *why);
    // Stops listening and removes the socket it made; the destructor does it too.
    void stop();

private:
    void acceptPeers();
    void makeRoomForAPeer();

    int m_fd = -1;
    std::string m_path;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    std::vector<QPointer<Peer>> m_peers;
    QSocketNotifier *m_notifier = nullptr;
    Handler m_handler;
};

// What a starting zib found on the channel.
struct Claim {
    enum Outcome {
        HandedOver, // a running zib took the request: this one ends
        Serving,    // none ran (or only its stale socket): this one serves the channel now
        Alone,      // no channel can be had: this one runs without it
        NoAnswer,   // a zib is there but did not take the request
    };
    Outcome outcome;
    QString message; // Alone and NoAnswer: one line saying why
};

// Under a lock beside the socket, so two zibs started together never both serve: hands the
// request to a running zib, or takes the channel over and serves it with server.
Claim claim(const Place &place, Request request, Server &server,
            std::chrono::milliseconds wait = std::chrono::seconds(3));

} // namespace zib::instance
