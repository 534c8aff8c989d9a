#pragma once

// Finding catalog rows by what a user types. Plain C++ over the constant tables and the
// user's own rows, no toolkit:
// the command line runs it without loading any library beyond the C++ runtime, and the
// window's search calls the same functions. Every text in and out is UTF-8.

#include "catalogs/catalogs.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::search {

// In the order the window shows them: the emoticon list, the palette, the acronym page.
enum class Catalog { Emoticons, Pictures, Acronyms };

// One row of a catalog: the key a user picks it by and the text a click on it copies (a
// name and its code, an index and its code, an acronym and its meaning). The views point
// into the constant tables or into the Catalogs read, which must outlive them.
struct Entry {
    Catalog catalog;
    int row;
    std::string_view key;
    std::string_view text;

    bool operator==(const Entry &other) const {
        return catalog == other.catalog && row == other.row;
    }
};

// "key<TAB>text", as --list prints a row.
std::string line(const Entry &entry);

// "emoticons", "pictures" or "acronyms"; nothing for any other word.
std::optional<Catalog> catalogNamed(std::string_view name);

// The constant tables, as the user's rows are merged with them (mergeCatalogs).
BuiltinCatalogs builtinTables();
// The constant tables alone, made once.
const Catalogs &builtinCatalogs();

// Every row of a catalog in the window's order: the built-in rows, then the user's.
std::vector<Entry> entries(Catalog catalog, const Catalogs &catalogs = builtinCatalogs());

// How well a row matched, best first.
enum class Rank { Exact, Prefix, WordPrefix, Substring };

struct Found {
    Entry entry;
    Rank rank;
    // An acronym found by its meaning alone: a click on the meaning copies the acronym.
    bool byMeaning = false;
};

// What a search compares. A row's fields: an emoticon's name; a picture's description
// (its index is its key, for --copy); an acronym and its meaning.
struct Scope {
    bool emoticons = true;
    bool pictures = false;
    bool acronyms = true;
    bool codes = false; // an emoticon's and a picture's code are fields too
};

// The rows of scope one of whose fields equals the query, then those where a field starts
// with it, then those where a word of a field does, then those that contain it anywhere;
// case and accents ignored (foldedName, utf8text.h). Within a rank the window's order, emoticons
// first. A row appears once, at its best rank. Empty for a query with nothing to look for.
std::vector<Found> find(std::string_view query, Scope scope = {},
                        const Catalogs &catalogs = builtinCatalogs());

// The text --copy puts on the clipboard for key: a line printed by --list or --lookup gives
// its text; an emoticon name its code, a picture index its code, an acronym its meaning and
// a meaning its acronym, as a click on them in the window copies, from the first row that
// matches (compared as foldedName forms), the built-in rows before the user's, so that no
// user row changes what a built-in key copies. Nothing for an unknown key.
std::optional<std::string_view> copyText(std::string_view key,
                                         const Catalogs &catalogs = builtinCatalogs());

// The first acronym row whose meaning is exactly meaning (UTF-8), or -1: a meaning shared by
// several rows copies the acronym of the first.
int firstRowWithMeaning(std::string_view meaning, const Catalogs &catalogs = builtinCatalogs());

} // namespace zib::search
