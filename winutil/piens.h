#pragma once

// The piens module: the top-most switches and the timed wait.

namespace zib::platform {
class Clock;
}
namespace zib::controls {
class Form;
}

namespace zib::piens {

// Pins the form's window above all others, or unpins it, where it stands and at its size.
// A run-time error of the desktop is passed over without a word.
void SetTopMost(controls::Form &frm);
void SetNotTopMost(controls::Form &frm);

// Keeps events flowing until `seconds` (read afresh on every pass) have passed on the clock;
// 0 or less, or not a number, returns at once without dispatching anything. The clock's fall
// back to 0 at midnight counts as the time it is.
void WaitSeconds(const float &seconds, platform::Clock &clock);

} // namespace zib::piens
