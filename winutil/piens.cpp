#include "winutil/piens.h"

#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/win32.h"

#include <QCoreApplication>
#include <QTime>

#include <cmath>

namespace piens {

namespace {

void setWindowPos(platform::Form &frm, platform::Handle insertAfter) {
    try {
        platform::win32().SetWindowPos(frm.hWnd(), insertAfter, 0, 0, 0, 0,
                                       platform::SWP_NOSIZE | platform::SWP_NOMOVE);
    } catch (const platform::RuntimeError &) {
        // The trap resumes at the end of the procedure, saying nothing.
    }
}

constexpr double kSecondsPerDay = 86400;

} // namespace

void SetTopMost(platform::Form &frm) {
    setWindowPos(frm, platform::HWND_TOPMOST);
}

void SetNotTopMost(platform::Form &frm) {
    setWindowPos(frm, platform::HWND_NOTOPMOST);
}

float QtClock::secondsSinceMidnight() {
    return float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

void QtClock::pumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitSeconds(const float &seconds, Clock &clock) {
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
        clock.pumpEvents();
    }
}

void WaitSeconds(const float &seconds) {
    QtClock clock;
    WaitSeconds(seconds, clock);
}

} // namespace piens
