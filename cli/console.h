#pragma once

#include "cli/arguments.h"
#include "cli/encoding.h"
#include "userstate/userpaths.h"

#include <cstdio>
#include <optional>
#include <string>

namespace zib::cli {

// Answers the commands that need no display, writing to out and err in the locale's
// encoding: the usage, the version, lookups, listings, errors, and a copy of an unknown key.
// Lookups, listings and copies read the user's own rows and lists from paths, and tell on
// err each line of theirs that cannot be read. Returns the exit status, or nothing for the
// commands the desktop must answer (the window, --show, --toggle, a copy of a known key,
// whose text is then in textToCopy).
std::optional<int> runWithoutDisplay(const Command &command, std::FILE *out, std::FILE *err,
                                     const LocaleEncoding &encoding,
                                     const std::optional<UserPaths> &paths,
                                     std::string &textToCopy);

// The status once all that was written to out has reached it; otherwise one line on err says
// why (a closed output, a full disk), and the status is 1.
int flushed(std::FILE *out, std::FILE *err, int status, const LocaleEncoding &encoding);

// "zib: " and the message on err, in the locale's encoding.
void complain(std::FILE *err, std::string_view message, const LocaleEncoding &encoding);

} // namespace zib::cli
