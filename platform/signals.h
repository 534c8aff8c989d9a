#pragma once

// TERM, INT, HUP and QUIT end the program as its exit command does: the clipboard is handed
// on first. SIGKILL cannot be caught.

#include <functional>

namespace zib::platform {

// A step the process takes whenever it ends on its own or by one of those signals, before the
// clipboard is handed on: the program's own exit skips every destructor.
void beforeEnding(std::function<void()> step);
// Takes the steps, the last one given first.
void takeStepsBeforeEnding();

// From here on, each of those signals is read in the event loop, hands the clipboard on,
// then ends the process with that signal's own default action. Needs the application object.
void handOffClipboardOnSignals();

} // namespace zib::platform
