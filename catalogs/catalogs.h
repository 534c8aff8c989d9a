#pragma once

#include "catalogs/entry.h"

#include <vector>

namespace zib {

// The catalogs the program shows, each entry at its row: the built-in rows first, then the
// user's own (mergeCatalogs, userstate/userrows.h).
struct Catalogs {
    std::vector<Entry> emoticons;
    std::vector<Entry> pictures;
    std::vector<Entry> acronyms;
    std::vector<int> meaningOrder; // rows of acronyms in the meanings list's order
    std::size_t builtinEmoticonCount = 0;
    std::size_t builtinAcronymCount = 0;
};

} // namespace zib
