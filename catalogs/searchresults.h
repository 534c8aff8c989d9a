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

// A line of searchResults before its entry is made: a row of catalogs (or an emoji), or the
// meaning of an acronym row. Listing these costs no copy of any field.
struct SearchHit {
    const Entry *entry; // in catalogs or the emoji, which must outlive it
    bool meaning;       // the line is entry's meaning, as the meanings list holds it
};
std::vector<SearchHit> searchHits(std::string_view query, const Catalogs &catalogs);
// The line hit stands for, as searchResults lists it.
Entry hitEntry(const SearchHit &hit, const Catalogs &catalogs);

// The entry a line of the recent entries or the favourites names (its key and what it
// copies): the catalog row with them, or the entry alone (row -1) when no catalog holds it now.
Entry recalledEntry(const Entry &kept, const Catalogs &catalogs);

// The entry a list row or a picture stands for; a meaning by the row of an acronym with it.
Entry entryFor(Entry::Kind kind, int row, const Catalogs &catalogs);

// Line n of a window's list of kind (Emoticon, Acronym or Meaning), showing its entry's key
// alone: the emoticon names and the acronyms in their rows' order, the meanings in theirs
// (Catalogs::meaningOrder).
Entry listEntry(Entry::Kind list, std::size_t line, const Catalogs &catalogs);

} // namespace zib
