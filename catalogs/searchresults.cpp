#include "catalogs/searchresults.h"

#include "catalogs/palette.h"
#include "catalogs/recall.h"
#include "catalogs/search.h"

#include <algorithm>
#include <unordered_set>

namespace zib {

namespace {

std::string shownLine(std::string_view key, std::string_view text) {
    return std::string(key) + " \u2192 " + std::string(text); // "key → text"
}

// The first acronym row that carries meaning, as a click on the meaning copies its acronym.
int firstRowWithMeaning(const Catalogs &catalogs, std::string_view meaning) {
    const auto &rows = catalogs.acronyms;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const CatalogRow &row) { return row.text == meaning; });
    return found == rows.end() ? -1 : int(found - rows.begin());
}

// The result for a recalled entry: the catalog row it names, or the entry alone.
SearchResult recalled(const CatalogRow &entry, const Catalogs &catalogs) {
    const auto rowOf = [&entry](const std::vector<CatalogRow> &rows, bool reversed) {
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (reversed ? (rows[row].text == entry.key && rows[row].key == entry.text)
                         : rows[row] == entry)
                return int(row);
        return -1;
    };
    if (const int row = rowOf(catalogs.emoticons, false); row >= 0)
        return resultFor(SearchResult::Emoticon, row, catalogs);
    for (int cell = 0; cell < kPaletteCount; ++cell)
        if (entry.key == std::to_string(cell) && entry.text == PaletteCodes[cell])
            return resultFor(SearchResult::Picture, cell, catalogs);
    if (const int row = rowOf(catalogs.acronyms, false); row >= 0)
        return resultFor(SearchResult::Acronym, row, catalogs);
    if (const int row = rowOf(catalogs.acronyms, true); row >= 0)
        return resultFor(SearchResult::Meaning, row, catalogs);
    return {SearchResult::Emoticon, -1, entry, shownLine(entry.key, entry.text)};
}

} // namespace

SearchResult resultFor(SearchResult::Kind kind, int row, const Catalogs &catalogs) {
    SearchResult result{kind, row, {}, {}};
    switch (kind) {
    case SearchResult::Emoticon:
        result.entry = catalogs.emoticons[std::size_t(row)];
        break;
    case SearchResult::Picture:
        result.entry = {std::to_string(row), PaletteCodes[row]};
        result.shown = shownLine(PaletteDescriptions[row], PaletteCodes[row]);
        return result;
    case SearchResult::Acronym:
        result.entry = catalogs.acronyms[std::size_t(row)];
        break;
    case SearchResult::Meaning: {
        const CatalogRow &acronym = catalogs.acronyms[std::size_t(row)];
        result.row = firstRowWithMeaning(catalogs, acronym.text);
        result.entry = {acronym.text, catalogs.acronyms[std::size_t(result.row)].key};
        break;
    }
    }
    result.shown = shownLine(result.entry.key, result.entry.text);
    return result;
}

std::vector<SearchResult> searchResults(std::string_view query, const Catalogs &catalogs) {
    const search::Scope scope{true, true, true, true};
    std::vector<SearchResult> results;
    std::unordered_set<std::string_view> meaningsShown;
    for (const search::Found &found : search::find(query, scope, catalogs)) {
        const int row = found.entry.row;
        switch (found.entry.catalog) {
        case search::Catalog::Emoticons:
            results.push_back(resultFor(SearchResult::Emoticon, row, catalogs));
            break;
        case search::Catalog::Pictures:
            results.push_back(resultFor(SearchResult::Picture, row, catalogs));
            break;
        case search::Catalog::Acronyms:
            if (!found.byMeaning)
                results.push_back(resultFor(SearchResult::Acronym, row, catalogs));
            else if (meaningsShown.insert(found.entry.text).second)
                results.push_back(resultFor(SearchResult::Meaning, row, catalogs));
            break;
        }
    }
    return results;
}

std::vector<SearchResult> recalledResults(const std::vector<CatalogRow> &favorites,
                                          const std::vector<CatalogRow> &recent,
                                          const Catalogs &catalogs) {
    std::vector<SearchResult> results;
    for (const CatalogRow &entry : recalledEntries(favorites, recent))
        results.push_back(recalled(entry, catalogs));
    return results;
}

} // namespace zib
