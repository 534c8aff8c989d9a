#pragma once

// TERM, INT, HUP and QUIT end the program as its exit command does, through the event loop:
// the destructors run and the clipboard is handed on, then the process ends as that signal
// does. SIGKILL cannot be caught.

#include <QString>

namespace zib::platform {

// From here on each of those signals is read in the event loop from a self-pipe and ends the
// event loop. Needs the application object; false, with the reason in `why`, when the pipe
// cannot be made, and then the signals keep their default action.
bool endEventLoopOnSignals(QString *why);

// The signal that ended the event loop; 0 when none did.
int endingSignal();

// Ends the process by the signal's own default action, so whoever waits for the process sees
// the signal that ended it.
[[noreturn]] void endAsSignalDoes(int signal);

} // namespace zib::platform
