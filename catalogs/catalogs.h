#pragma once

#include "catalogs/entry.h"
#include "catalogs/rowindex.h"

#include <string>
#include <vector>

namespace zib {

// The folded forms (foldedName, text/utf8text.h) of a catalog's fields, one a row, and the
// rows found by them, made once when the catalog is made (indexCatalogs, search.h) so that a
// search folds only what is typed.
struct CatalogIndex {
    std::vector<std::string> foldedKeys;  // each row's key
    std::vector<std::string> foldedTexts; // what each row copies
    RowIndex byFoldedKey;
    // The acronyms alone: by their exact meaning and by its folded form.
    RowIndex byText;
    RowIndex byFoldedText;
};

// The catalogs the program shows, each entry at its row: the built-in rows first, then the
// user's own (mergeCatalogs, userstate/userrows.h).
struct Catalogs {
    std::vector<Entry> emoticons;
    std::vector<Entry> pictures;
    std::vector<Entry> acronyms;
    std::vector<int> meaningOrder; // rows of acronyms in the meanings list's order
    std::size_t builtinEmoticonCount = 0;
    std::size_t builtinAcronymCount = 0;
    // What the search and --copy look in; empty until indexCatalogs has made it.
    CatalogIndex emoticonIndex, pictureIndex, acronymIndex;
    std::vector<std::string> foldedPictureNames; // what each picture shows
};

} // namespace zib
