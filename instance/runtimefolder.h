#pragma once

// The folder for this user's sockets when XDG_RUNTIME_DIR is unset, found the way Qt finds its
// own: plain POSIX, so a program without Qt finds the same one.

#include <string>

namespace zib::instance {

struct RuntimeFolder {
    std::string path;    // empty when there is none to use
    std::string problem; // then: why, in one line
};

// tempDir/runtime-userName, made 0700 when missing. It is refused unless it is a folder (no
// link) of this user that nobody else can enter.
RuntimeFolder privateRuntimeFolder(const std::string &tempDir, const std::string &userName);

// The same under $TMPDIR (or /tmp), for the user this process runs as.
RuntimeFolder privateRuntimeFolder();

// Where XDG_RUNTIME_DIR is unset, sets it to privateRuntimeFolder() for this process and the
// ones it starts (Qt too, which then neither warns nor looks on its own), and returns that
// folder or its problem; returns neither where the variable was set.
RuntimeFolder fillInRuntimeFolder();

} // namespace zib::instance
