#pragma once

#include <string>
#include <vector>

namespace zib {

// One line of a catalog: what the user picks it by (an emoticon's name, an acronym) and the
// text that goes with it (the code, the meaning).
struct CatalogRow {
    std::string key;
    std::string text;

    bool operator==(const CatalogRow &other) const {
        return key == other.key && text == other.text;
    }
};

// The built-in catalogs, in their own order.
struct BuiltinCatalogs {
    std::vector<CatalogRow> emoticons;
    std::vector<CatalogRow> acronyms;
    std::vector<int> meaningOrder; // rows of acronyms in the meanings list's order
};

// The catalogs the program shows: the built-in rows first, then the user's own (see
// mergeCatalogs in userstate/userrows.h).
struct Catalogs {
    std::vector<CatalogRow> emoticons;
    std::vector<CatalogRow> acronyms;
    std::vector<int> meaningOrder;
    std::size_t builtinEmoticonCount = 0;
    std::size_t builtinAcronymCount = 0;
};

} // namespace zib
