#include "catalogs/searchresults.h"

#include "catalogs/palette.h"
#include "catalogs/search.h"

#include <algorithm>
#include <unordered_set>

namespace zib {

namespace {

std::string shownLine(std::string_view key, std::string_view text) {
    return std::string(key) + " \u2192 " + std::string(text); // "key → text"
}

// A screen reader says an entry with what a click on it copies: "Angel 1, (A)".
std::string spokenLine(std::string_view key, std::string_view copied) {
    return std::string(key) + ", " + std::string(copied);
}

Entry entryOf(Entry::Kind kind, int row, bool usersOwn, std::string key, std::string copied) {
    Entry entry{kind, row, usersOwn, std::move(key), std::move(copied), {}, {}};
    entry.shown = shownLine(entry.key, entry.copied);
    entry.spoken = spokenLine(entry.key, entry.copied);
    return entry;
}

} // namespace

Entry entryFor(Entry::Kind kind, int row, const Catalogs &catalogs) {
    const auto index = std::size_t(row);
    switch (kind) {
    case Entry::Kind::Emoticon: {
        const CatalogRow &emoticon = catalogs.emoticons[index];
        return entryOf(kind, row, index >= catalogs.builtinEmoticonCount, emoticon.key,
                       emoticon.text);
    }
    case Entry::Kind::Picture: {
        Entry picture{kind, row, false, std::to_string(row), kPictures[row].copied, {}, {}};
        picture.shown = shownLine(kPictures[row].name, kPictures[row].copied);
        // The cell is read by its code and what it shows: "(A) Angel".
        picture.spoken = std::string(kPictures[row].copied) + " " + kPictures[row].name;
        return picture;
    }
    case Entry::Kind::Acronym: {
        const CatalogRow &acronym = catalogs.acronyms[index];
        return entryOf(kind, row, index >= catalogs.builtinAcronymCount, acronym.key, acronym.text);
    }
    case Entry::Kind::Meaning: {
        const std::string &meaning = catalogs.acronyms[index].text;
        const int first = search::firstRowWithMeaning(meaning, catalogs);
        return entryOf(kind, first, std::size_t(first) >= catalogs.builtinAcronymCount, meaning,
                       catalogs.acronyms[std::size_t(first)].key);
    }
    }
    return {};
}

Entry recalledEntry(const CatalogRow &entry, const Catalogs &catalogs) {
    const auto rowOf = [&entry](const std::vector<CatalogRow> &rows, bool reversed) {
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (reversed ? (rows[row].text == entry.key && rows[row].key == entry.text)
                         : rows[row] == entry)
                return int(row);
        return -1;
    };
    if (const int row = rowOf(catalogs.emoticons, false); row >= 0)
        return entryFor(Entry::Kind::Emoticon, row, catalogs);
    for (int cell = 0; cell < kPaletteCount; ++cell)
        if (entry.key == std::to_string(cell) && entry.text == kPictures[cell].copied)
            return entryFor(Entry::Kind::Picture, cell, catalogs);
    if (const int row = rowOf(catalogs.acronyms, false); row >= 0)
        return entryFor(Entry::Kind::Acronym, row, catalogs);
    if (const int row = rowOf(catalogs.acronyms, true); row >= 0)
        return entryFor(Entry::Kind::Meaning, row, catalogs);
    return entryOf(Entry::Kind::Emoticon, -1, false, entry.key, entry.text);
}

std::vector<Entry> searchResults(std::string_view query, const Catalogs &catalogs) {
    const search::Scope scope{true, true, true, true};
    std::vector<Entry> results;
    std::unordered_set<std::string_view> meaningsShown;
    for (const search::Found &found : search::find(query, scope, catalogs)) {
        const int row = found.entry.row;
        switch (found.entry.catalog) {
        case search::Catalog::Emoticons:
            results.push_back(entryFor(Entry::Kind::Emoticon, row, catalogs));
            break;
        case search::Catalog::Pictures:
            results.push_back(entryFor(Entry::Kind::Picture, row, catalogs));
            break;
        case search::Catalog::Acronyms:
            if (!found.byMeaning)
                results.push_back(entryFor(Entry::Kind::Acronym, row, catalogs));
            else if (meaningsShown.insert(found.entry.text).second)
                results.push_back(entryFor(Entry::Kind::Meaning, row, catalogs));
            break;
        }
    }
    return results;
}

} // namespace zib
