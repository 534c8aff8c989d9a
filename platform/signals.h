#pragma once

// TERM, INT, HUP and QUIT end the program as its exit command does: the clipboard is handed
// on first. SIGKILL cannot be caught.

namespace zib::platform {

// From here on, each of those signals is read in the event loop, hands the clipboard on,
// then ends the process with that signal's own default action. Needs the application object.
void handOffClipboardOnSignals();

} // namespace zib::platform
