#pragma once

// What zib-clipkeeper tells the program that started it, and the start itself, for any
// program: plain C++ and POSIX, no toolkit, no display.
//
// The keeper writes one line a side, then "end", on its standard output:
//
//     x held
//     wayland failed the compositor offers no way to set the clipboard
//     end
//
// A side's word is "held" (it serves the text now), "refused" (another program has copied
// since the hand-off: nothing taken), "failed" followed by the reason, or "absent" (no such
// display in this session).

#include "clipkeeper/handoff.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::clipkeeper {

enum class SideState { Absent, Held, Refused, Failed };

struct SideReport {
    SideState state = SideState::Absent;
    std::string reason; // why it failed; empty otherwise
};

struct Report {
    SideReport x;       // the X clipboard (CLIPBOARD), XWayland's included
    SideReport wayland; // the Wayland compositor's selection
};

std::string formatReport(const Report &report);

// The report once its "end" line is in; nothing while it is incomplete, for an unknown side
// or word, or a side named twice or never.
std::optional<Report> parseReport(std::string_view output);

// True when at least one side holds the text and no side failed or was refused.
bool holdsEverywhere(const Report &report);

// A line for a person on each side that does not hold the text ("the Wayland clipboard does
// not have the text: ..."), or on the lack of any clipboard; none when every side holds it.
std::vector<std::string> describeFailures(const Report &report);

struct Launch {
    long pid = 0; // the started keeper, 0 when none started
    bool started = false;
    std::optional<Report> report; // nothing when it ended or fell silent before "end"
    int exitStatus = -1;          // its status once it ended and was reaped; -1 while it runs
};

// Starts `program` with no arguments but kWindowlessArgument for a windowless hand-off, the
// hand-off on its standard input (never as an argument others can read) and its standard
// output on a pipe, with no signal blocked or ignored, and waits at most `wait` in all for its
// report. A keeper that holds a side serves on in a child of its own, so the started process
// ends right after its report and is reaped, as one that ended holding nothing is: none is
// left a zombie. A caller that ends as soon as the keeper serves (Caller::Ending: zib --copy)
// does not wait for that end: init reaps the process.
enum class Caller { RunsOn, Ending };
Launch launchKeeper(const std::string &program, const HandOff &handOff,
                    std::chrono::milliseconds wait, Caller caller = Caller::RunsOn);

// Writes all of data to a non-blocking fd before the deadline; false when the reader is gone
// or too slow.
bool writeBefore(int fd, std::string_view data, std::chrono::steady_clock::time_point deadline);

// zib-clipkeeper beside the running executable, where zib's build and install put it;
// empty when the executable's own path cannot be read.
std::string keeperBesideExecutable();

} // namespace zib::clipkeeper
