#include "catalogs/search.h"

#include "catalogs/palette.h"
#include "catalogs/tables.h"
#include "text/utf8text.h"

#include <algorithm>
#include <array>

namespace zib::search {

namespace {

// A word starts a field, or follows a character that is no letter or digit.
bool startsWord(std::string_view field, std::size_t at) {
    if (at == 0)
        return true;
    const unsigned char before = static_cast<unsigned char>(field[at - 1]);
    const bool alphanumeric = (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9');
    return !alphanumeric && before < 0x80;
}

std::optional<Rank> rankOf(std::string_view field, std::string_view query) {
    if (field == query)
        return Rank::Exact;
    std::size_t at = field.find(query);
    if (at == std::string_view::npos)
        return std::nullopt;
    if (at == 0)
        return Rank::Prefix;
    for (; at != std::string_view::npos; at = field.find(query, at + 1))
        if (startsWord(field, at))
            return Rank::WordPrefix;
    return Rank::Substring;
}

// Decimal indexes of the palette's cells, so a picture's key is a view like any other.
struct PictureKeys {
    std::array<char[3], kPaletteCount> text{};
    PictureKeys() {
        for (int n = 0; n < kPaletteCount; ++n) {
            text[n][0] = char(n < 10 ? '0' + n : '0' + n / 10);
            text[n][1] = char(n < 10 ? '\0' : '0' + n % 10);
        }
    }
    std::string_view of(int n) const { return text[n]; }
};

std::string_view pictureKey(int n) {
    static const PictureKeys keys;
    return keys.of(n);
}

Entry entryAt(const Catalogs &catalogs, Catalog catalog, int row) {
    switch (catalog) {
    case Catalog::Emoticons: {
        const CatalogRow &emoticon = catalogs.emoticons[std::size_t(row)];
        return {catalog, row, emoticon.key, emoticon.text};
    }
    case Catalog::Pictures:
        return {catalog, row, pictureKey(row), kPictures[row].copied};
    case Catalog::Acronyms:
        break;
    }
    const CatalogRow &acronym = catalogs.acronyms[std::size_t(row)];
    return {catalog, row, acronym.key, acronym.text};
}

int rowCount(const Catalogs &catalogs, Catalog catalog) {
    switch (catalog) {
    case Catalog::Emoticons:
        return int(catalogs.emoticons.size());
    case Catalog::Pictures:
        return kPaletteCount;
    case Catalog::Acronyms:
        break;
    }
    return int(catalogs.acronyms.size());
}

// The rows of catalog that came with the program: [0, builtinRows), the user's after them.
int builtinRowCount(const Catalogs &catalogs, Catalog catalog) {
    switch (catalog) {
    case Catalog::Emoticons:
        return int(catalogs.builtinEmoticonCount);
    case Catalog::Pictures:
        return kPaletteCount;
    case Catalog::Acronyms:
        break;
    }
    return int(catalogs.builtinAcronymCount);
}

constexpr Catalog kWindowOrder[] = {Catalog::Emoticons, Catalog::Pictures, Catalog::Acronyms};

// The first built-in row of catalog whose key (or, with byText, text) folds to query, or
// with userRows the first of the user's.
std::optional<Entry> firstFolded(const Catalogs &catalogs, Catalog catalog, std::string_view query,
                                 bool byText, bool userRows) {
    const int builtin = builtinRowCount(catalogs, catalog);
    const int from = userRows ? builtin : 0;
    const int to = userRows ? rowCount(catalogs, catalog) : builtin;
    for (int row = from; row < to; ++row) {
        const Entry entry = entryAt(catalogs, catalog, row);
        if (foldedName(byText ? entry.text : entry.key) == query)
            return entry;
    }
    return std::nullopt;
}

} // namespace

std::string line(const Entry &entry) {
    std::string out;
    out.reserve(entry.key.size() + 1 + entry.text.size());
    out.append(entry.key).append(1, '\t').append(entry.text);
    return out;
}

std::optional<Catalog> catalogNamed(std::string_view name) {
    if (name == "emoticons")
        return Catalog::Emoticons;
    if (name == "pictures")
        return Catalog::Pictures;
    if (name == "acronyms")
        return Catalog::Acronyms;
    return std::nullopt;
}

BuiltinCatalogs builtinTables() {
    BuiltinCatalogs tables;
    for (const TableRow &emoticon : kEmoticons)
        tables.emoticons.push_back({emoticon.name, emoticon.copied});
    for (const TableRow &acronym : kAcronyms)
        tables.acronyms.push_back({acronym.name, acronym.copied});
    tables.meaningOrder.assign(std::begin(kMeaningOrder), std::end(kMeaningOrder));
    return tables;
}

const Catalogs &builtinCatalogs() {
    static const Catalogs catalogs = [] {
        BuiltinCatalogs tables = builtinTables();
        Catalogs alone;
        alone.builtinEmoticonCount = tables.emoticons.size();
        alone.builtinAcronymCount = tables.acronyms.size();
        alone.emoticons = std::move(tables.emoticons);
        alone.acronyms = std::move(tables.acronyms);
        alone.meaningOrder = std::move(tables.meaningOrder);
        return alone;
    }();
    return catalogs;
}

std::vector<Entry> entries(Catalog catalog, const Catalogs &catalogs) {
    std::vector<Entry> rows;
    rows.reserve(std::size_t(rowCount(catalogs, catalog)));
    for (int row = 0; row < rowCount(catalogs, catalog); ++row)
        rows.push_back(entryAt(catalogs, catalog, row));
    return rows;
}

std::vector<Found> find(std::string_view query, Scope scope, const Catalogs &catalogs) {
    const std::string wanted = foldedName(query);
    std::vector<Found> found;
    if (wanted.empty())
        return found;
    for (const Catalog catalog : kWindowOrder) {
        if ((catalog == Catalog::Emoticons && !scope.emoticons) ||
            (catalog == Catalog::Pictures && !scope.pictures) ||
            (catalog == Catalog::Acronyms && !scope.acronyms))
            continue;
        for (int row = 0; row < rowCount(catalogs, catalog); ++row) {
            const Entry entry = entryAt(catalogs, catalog, row);
            std::optional<Rank> best;
            bool byMeaning = false;
            const auto consider = [&](std::string_view field, bool meaning) {
                const std::optional<Rank> rank = rankOf(foldedName(field), wanted);
                if (rank && (!best || *rank < *best)) {
                    best = rank;
                    byMeaning = meaning;
                }
            };
            if (catalog == Catalog::Pictures)
                consider(kPictures[row].name, false);
            else
                consider(entry.key, false);
            if (catalog == Catalog::Acronyms)
                consider(entry.text, true);
            else if (scope.codes)
                consider(entry.text, false);
            if (best)
                found.push_back({entry, *best, byMeaning});
        }
    }
    // Stable: the window's order stays within each rank.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.rank < b.rank; });
    return found;
}

std::optional<std::string_view> copyText(std::string_view key, const Catalogs &catalogs) {
    // A line of --list or --lookup, or of the recent entries, where a meaning picked copies
    // its acronym.
    const auto isLine = [key](std::string_view first, std::string_view second) {
        return key.size() == first.size() + 1 + second.size() &&
               key.substr(0, first.size()) == first && key[first.size()] == '\t' &&
               key.substr(first.size() + 1) == second;
    };
    for (const Catalog catalog : kWindowOrder)
        for (int row = 0; row < rowCount(catalogs, catalog); ++row) {
            const Entry entry = entryAt(catalogs, catalog, row);
            if (isLine(entry.key, entry.text))
                return entry.text;
            if (catalog == Catalog::Acronyms && isLine(entry.text, entry.key))
                return entry.key;
        }
    const std::string query = foldedName(key);
    if (query.empty())
        return std::nullopt;
    for (const bool userRows : {false, true}) {
        for (const Catalog catalog : kWindowOrder)
            if (const auto entry = firstFolded(catalogs, catalog, query, false, userRows))
                return entry->text;
        if (const auto entry = firstFolded(catalogs, Catalog::Acronyms, query, true, userRows))
            return entry->key;
    }
    return std::nullopt;
}

int firstRowWithMeaning(std::string_view meaning, const Catalogs &catalogs) {
    const auto &rows = catalogs.acronyms;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const CatalogRow &row) { return row.text == meaning; });
    return found == rows.end() ? -1 : int(found - rows.begin());
}

} // namespace zib::search
