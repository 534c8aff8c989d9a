#pragma once

#include "catalogs/catalogs.h"

#include <string_view>
#include <vector>

// The lines of the window's search, each an entry as a click on it in the window copies it.

namespace zib {

// What the search field lists for query, whichever page shows: emoticons by name and code,
// pictures by what they show and their code, acronyms and meanings, ranked by the search
// engine (exact, prefix, word prefix, substring). A meaning shows once, as the meanings list
// holds it.
std::vector<Entry> searchResults(std::string_view query, const Catalogs &catalogs);

// The entry a line of the recent entries or the favourites names (its key and what it
// copies): the catalog row with them, or the entry alone (row -1) when no catalog holds it now.
Entry recalledEntry(const Entry &kept, const Catalogs &catalogs);

// The entry a list row or a picture stands for; a meaning by the row of an acronym with it.
Entry entryFor(Entry::Kind kind, int row, const Catalogs &catalogs);

// The lines of the window's lists, each showing its entry's key alone: the emoticon names and
// the acronyms in their rows' order, the meanings in theirs (Catalogs::meaningOrder).
struct ListEntries {
    std::vector<Entry> emoticons, acronyms, meanings;
};
ListEntries listEntries(const Catalogs &catalogs);

} // namespace zib
