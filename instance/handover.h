#pragma once

// The client side of the one-instance channel: a second zib hands its request to the one
// that runs. Plain C++, no toolkit.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr_un;

namespace zib::instance {

// What a second zib may ask of the running one; nothing else is ever obeyed.
enum class Request { Show, Toggle };

// The line a client sends for a request, newline included.
std::string_view requestLine(Request request);

// A line as the server reads it, without its newline: exactly "show" or "toggle".
std::optional<Request> parseRequest(std::string_view line);

// The running zib's answer to "ok\n" means it took the request.
inline constexpr std::string_view kAccepted = "ok\n";
inline constexpr std::string_view kRefused = "error\n";
// The longest line either side reads.
inline constexpr std::size_t kLongestLine = 16;

enum class Delivery {
    Delivered,   // the running zib took the request
    NoneRunning, // nobody listens at the socket (none there, or a crashed zib's)
    NoAnswer,    // a zib is there but did not take the request in time
};

// The socket's path as an address; false when it does not fit.
bool socketAddress(const std::string &socket, sockaddr_un *address);

// Connects to socket, sends the request and waits for the answer, all within wait.
Delivery handOver(const std::string &socket, Request request, std::chrono::milliseconds wait);

// True when a zib listens at socket; it connects and hangs up, asking nothing.
bool listening(const std::string &socket);

} // namespace zib::instance
