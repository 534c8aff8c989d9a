/*
 * Carries out the client's half of a one-line exchange over a Unix stream socket, and holds the
 * address and request helpers the server shares. handOver connects, sends the request's line and
 * collects the reply, measuring its waits against one deadline fixed at entry. Its socket is
 * non-blocking, so the waiting is done in poll, and a Descriptor closes it on whichever return is
 * taken. listening goes no further than the connect.
 */
#include "instance/handover.h"

#include "instance/descriptor.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zib::instance {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A passed deadline gives 0, because poll would take a negative timeout as waiting for ever.
    return left.count() > 0 ? int(left.count()) : 0;
}

// Waits for events on fd until the deadline; false when it passed first.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out anew on each turn, so signals that interrupt poll cannot stretch
    // the wait.
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, msLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

bool socketAddress(const std::string &socket, sockaddr_un *address) {
    *address = {};
    address->sun_family = AF_UNIX;
    // The path must leave room for the closing zero that the clearing above put there: where
    // sun_path has 108 bytes, 107 characters fit and 108 do not.
    if (socket.empty() || socket.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, socket.data(), socket.size());
    return true;
}

std::string_view requestLine(Request request) {
    return request == Request::Show ? "show\n" : "toggle\n";
}

std::optional<Request> parseRequest(std::string_view line) {
    if (line == "show")
        return Request::Show;
    if (line == "toggle")
        return Request::Toggle;
    return std::nullopt;
}

Delivery handOver(const std::string &socket, Request request, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    sockaddr_un address;
    if (!socketAddress(socket, &address))
        return Delivery::NoneRunning;
    const Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (client.get() < 0)
        return Delivery::NoneRunning;
    // A server whose queue is full is busy, not gone: it is asked again until the deadline.
    while (::connect(client.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
           0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || Clock::now() >= deadline)
            return Delivery::NoneRunning;
        poll(nullptr, 0, 10);
    }
    const std::string_view line = requestLine(request);
    std::size_t sent = 0;
    // A short send goes on from where it stopped: after 3 of the 7 bytes of "toggle\n", the next
    // one starts at "gle\n".
    while (sent < line.size()) {
        // MSG_NOSIGNAL: a server that hung up must not end this process with SIGPIPE.
        const ssize_t n = send(client.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += std::size_t(n);
        else if (n < 0 && errno != EINTR &&
                 (errno != EAGAIN || !waitFor(client.get(), POLLOUT, deadline)))
            return Delivery::NoAnswer;
    }
    std::string reply;
    // The reply may come in pieces, "o" and then "k\n", so it is gathered until a newline or the
    // length limit.
    while (reply.find('\n') == std::string::npos && reply.size() < kLongestLine) {
        if (!waitFor(client.get(), POLLIN, deadline))
            break;
        char buffer[kLongestLine];
        const ssize_t n = read(client.get(), buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break;
        if (n > 0)
            reply.append(buffer, std::size_t(n));
    }
    // The whole reply must match: "ok" cut off before its newline counts as no answer, just like a
    // refusal or silence.
    return reply == kAccepted ? Delivery::Delivered : Delivery::NoAnswer;
}

bool listening(const std::string &socket) {
    sockaddr_un address;
    if (!socketAddress(socket, &address))
        return false;
    const Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (client.get() < 0)
        return false;
    int status;
    do
        status =
            ::connect(client.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (status != 0 && errno == EINTR);
    // A full queue is a busy zib; a refusal or no socket at all is none.
    return status == 0 || errno == EAGAIN;
}

} // namespace zib::instance
