#pragma once

// zib --doctor: what this desktop gives ZIB, in plain lines, each with what the user can do
// about a part that is missing. What needs X or Wayland is asked of zib-paste --report, so
// that zib loads no display library.

#include <map>
#include <string>
#include <vector>

namespace zib::cli {

struct DesktopFacts {
    std::string display;        // $DISPLAY
    std::string waylandDisplay; // $WAYLAND_DISPLAY
    bool helperRan = false;     // zib-paste --report answered
    // zib-paste --report's lines: each key with its last value; wayland-global gathered.
    std::map<std::string, std::string> report;
    std::vector<std::string> waylandGlobals;
    std::string keeper; // zib-clipkeeper's path; empty when it cannot be found
    enum class Channel { Up, Free, Off } channel = Channel::Free;
    std::string socket;         // the channel's socket, when it has a place
    std::string channelProblem; // why it is off
};

// Reads zib-paste --report's output into facts.
void readReport(const std::string &output, DesktopFacts &facts);

// The report's lines, each ending in a newline.
std::vector<std::string> doctorLines(const DesktopFacts &facts);

// Gathers the facts of this process's desktop (runs zib-paste --report) and prints them.
int runDoctor(std::FILE *out);

} // namespace zib::cli
