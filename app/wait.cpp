#include "app/wait.h"

#include "platform/desktop.h"

#include <algorithm>
#include <cmath>

namespace zib {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kHoldStep = 0.25; // how long each run of the loop may wait while held

// The seconds passed since it was made, summed from reading to reading in double precision,
// so that a fall back to 0 at midnight adds the rest of the day instead of making it negative.
class Elapsed {
public:
    explicit Elapsed(platform::Clock &clock)
        : m_clock(clock), m_previous(clock.secondsSinceMidnight()) {}
    double read() {
        const float reading = m_clock.secondsSinceMidnight();
        double step = double(reading) - double(m_previous);
        if (step < 0)
            step += kSecondsPerDay;
        m_elapsed += step;
        m_previous = reading;
        return m_elapsed;
    }

private:
    platform::Clock &m_clock;
    float m_previous;
    double m_elapsed = 0;
};

} // namespace

void waitSeconds(double seconds, platform::Clock &clock, const std::function<bool()> &holding) {
    Elapsed elapsed(clock);
    for (;;) {
        const double passed = elapsed.read();
        if (std::isnan(seconds))
            return;
        const bool due = passed >= seconds;
        if (due && !(holding && holding()))
            return;
        clock.processEvents(due ? kHoldStep : seconds - passed);
    }
}

bool waitSecondsFor(double seconds, platform::Clock &clock, const std::function<bool()> &done) {
    Elapsed elapsed(clock);
    for (;;) {
        const double passed = elapsed.read();
        if (done())
            return true;
        if (std::isnan(seconds) || passed >= seconds)
            return false;
        clock.processEvents(std::min(kHoldStep, seconds - passed));
    }
}

} // namespace zib
