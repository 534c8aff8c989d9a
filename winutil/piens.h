#pragma once

// The piens module: the top-most switches and the timed wait.

namespace platform {
class Form;
}

namespace piens {

// Pins the form's window above all others, or unpins it, where it stands and at its size.
// A run-time error of the platform is passed over without a word.
void SetTopMost(platform::Form &frm);
void SetNotTopMost(platform::Form &frm);

// What the wait reads and runs.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight: from 0 up to just under 86400, then 0 again.
    virtual float secondsSinceMidnight() = 0;
    // Dispatches every message pending for the thread and returns without waiting.
    virtual void pumpEvents() = 0;
};

// The clock of the time of day and Qt's event loop.
class QtClock : public Clock {
public:
    float secondsSinceMidnight() override;
    void pumpEvents() override;
};

// Keeps dispatching messages until `seconds` (read afresh on every pass) have passed on the
// clock; 0 or less, or not a number, returns at once without dispatching anything. The
// clock's fall back to 0 at midnight counts as the time it is.
void WaitSeconds(const float &seconds, Clock &clock);
void WaitSeconds(const float &seconds); // on a QtClock

} // namespace piens
