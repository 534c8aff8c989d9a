#pragma once

// Starting zib-clipkeeper with a text to keep: plain C++, no toolkit, shared by the window
// at its end and by `zib --copy`.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zib::clipkeeper {

struct Launch {
    enum Outcome {
        NotStarted, // the program could not be started
        Failed,     // it started but did not report owning the clipboard in time
        Kept,       // it owns CLIPBOARD now and serves the text
    };
    Outcome outcome = NotStarted;
    int pid = 0;         // the started process, 0 when none started
    int exitStatus = -1; // its status when it ended without owning the clipboard (and was
                         // reaped), -1 otherwise
};

// Starts program with no arguments, the hand-off (formatHandOff of owner and text) on its
// standard input, its standard output on a pipe and its standard error on /dev/null, and
// waits at most `wait` in all for its line "owned". A keeper that owns the clipboard is
// never waited for nor reaped: it serves on after the caller has ended.
Launch launchKeeper(const std::string &program, std::uint32_t owner, std::string_view utf8,
                    std::chrono::milliseconds wait);

} // namespace zib::clipkeeper
