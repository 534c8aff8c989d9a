#include "winutil/piens.h"

#include "controls/form.h"
#include "platform/desktop.h"
#include "platform/errors.h"

#include <cmath>

namespace zib::piens {

namespace {

void setPinned(controls::Form &frm, bool on) {
    try {
        frm.desktop().setPinned(frm, on);
    } catch (const platform::RuntimeError &) {
        // The trap resumes at the end of the procedure, saying nothing.
    }
}

constexpr double kSecondsPerDay = 86400;

} // namespace

void SetTopMost(controls::Form &frm) {
    setPinned(frm, true);
}

void SetNotTopMost(controls::Form &frm) {
    setPinned(frm, false);
}

void WaitSeconds(const float &seconds, platform::Clock &clock) {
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
        // The request is taken as the number it is; no trip through text that a decimal
        // comma could cut short.
        const double d = seconds;
        if (std::isnan(d) || elapsed >= d)
            return;
        clock.processEvents(d - elapsed);
    }
}

} // namespace zib::piens
