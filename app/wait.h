#pragma once

#include <functional>

namespace zib::platform {
class Clock;
}

namespace zib {

// Keeps events flowing until `seconds` have passed on the clock and `holding`, when given,
// answers false; 0 or less, or not a number, returns at once without dispatching anything.
// The clock's fall back to 0 at midnight counts as the time it is.
void waitSeconds(double seconds, platform::Clock &clock, const std::function<bool()> &holding = {});

// Keeps events flowing until `done` answers true, asked at least every quarter second, or
// until `seconds` have passed on the clock; true when `done` came first.
bool waitSecondsFor(double seconds, platform::Clock &clock, const std::function<bool()> &done);

} // namespace zib
