#pragma once

// The text `zib --copy` takes from the user's own rows, read only as far as its key.

#include "userstate/userpaths.h"

#include <string>
#include <string_view>

namespace zib::cli {

struct UserCopy {
    enum Outcome {
        Found,    // text is what the merged catalogs' copyText gives for the key
        None,     // no user row copies anything for the key
        Undecided // only the whole merge can tell: a listed line, or a user meaning matched
    };
    Outcome outcome = None;
    std::string text;
};

// What the user's rows copy for a key that no built-in row takes (search::copyText without
// them found nothing): the first emoticon whose name folds as the key does, else the first
// acronym whose acronym does, as the merged catalogs give it. The emoticons are read whole
// and the acronyms up to the row found; a line is looked at closely only where its field
// could fold as the key, and what is wrong in the others is not told.
UserCopy copyFromUserRows(std::string_view key, const UserPaths &paths);

} // namespace zib::cli
