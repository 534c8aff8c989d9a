#include "app/wait.h"

#include "platform/desktop.h"

#include <cmath>

namespace zib {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kHoldStep = 0.25; // how long each run of the loop may wait while held

} // namespace

void waitSeconds(double seconds, platform::Clock &clock, const std::function<bool()> &holding) {
    // The elapsed time is summed from reading to reading, in double precision, so that a
    // fall back to 0 at midnight adds the rest of the day instead of making it negative.
    float previous = clock.secondsSinceMidnight();
    double elapsed = 0;
    for (;;) {
        const float reading = clock.secondsSinceMidnight();
        double step = double(reading) - double(previous);
        if (step < 0)
            step += kSecondsPerDay;
        elapsed += step;
        previous = reading;
        if (std::isnan(seconds))
            return;
        const bool due = elapsed >= seconds;
        if (due && !(holding && holding()))
            return;
        clock.processEvents(due ? kHoldStep : seconds - elapsed);
    }
}

} // namespace zib
