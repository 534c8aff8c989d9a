#pragma once

#include "catalogs/userrows.h"

#include <string>
#include <string_view>
#include <vector>

namespace zib {

// One line of the window's search: an entry as a click on it in the window copies it.
struct SearchResult {
    enum Kind {
        Emoticon, // a name in the emoticon list: copies its code
        Picture,  // a cell of the palette: copies its code
        Acronym,  // an acronym in its list: copies its meaning
        Meaning,  // a meaning in its list: copies the acronym of the first row with it
    };
    Kind kind = Emoticon;
    int row = -1;      // in its catalog; -1 for a recalled entry no catalog holds now
    CatalogRow entry;  // the key it is picked by and the text it copies, as the lists keep them
    std::string shown; // what its line shows: the key, or the picture's description, and the text
};

// What the search field lists for query, whichever page shows: emoticons by name and code,
// pictures by what they show and their code, acronyms and meanings, ranked by the search
// engine (exact, prefix, word prefix, substring). A meaning shows once, as the meanings list
// holds it.
std::vector<SearchResult> searchResults(std::string_view query, const Catalogs &catalogs);

// What the field lists while nothing is typed: the favourites, then the recent entries
// that are not favourites, each as the catalogs know it.
std::vector<SearchResult> recalledResults(const std::vector<CatalogRow> &favorites,
                                          const std::vector<CatalogRow> &recent,
                                          const Catalogs &catalogs);

// The result a list row, a picture or a recalled entry stands for.
SearchResult resultFor(SearchResult::Kind kind, int row, const Catalogs &catalogs);

} // namespace zib
