#include "catalogs/search.h"

#include "catalogs/tables.h"
#include "text/utf8text.h"

#include <algorithm>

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

// A cell of the palette: picked by its index, shown by what it shows and its code, read by
// its code and what it shows: "(A) Angel".
Entry pictureEntry(int cell) {
    const TableRow &picture = kPictures[cell];
    Entry entry =
        makeEntry(Entry::Kind::Picture, cell, false, std::to_string(cell), picture.copied);
    entry.shown = std::string(picture.name) + " \u2192 " + picture.copied;
    entry.spoken = std::string(picture.copied) + " " + picture.name;
    return entry;
}

// The rows of catalog that came with the program: [0, builtinRows), the user's after them.
std::size_t builtinRowCount(const Catalogs &catalogs, Entry::Kind catalog) {
    switch (catalog) {
    case Entry::Kind::Emoticon:
        return catalogs.builtinEmoticonCount;
    case Entry::Kind::Picture:
        return catalogs.pictures.size();
    case Entry::Kind::Acronym:
    case Entry::Kind::Meaning:
        break;
    }
    return catalogs.builtinAcronymCount;
}

constexpr Entry::Kind kWindowOrder[] = {Entry::Kind::Emoticon, Entry::Kind::Picture,
                                        Entry::Kind::Acronym};

// The first built-in row of catalog whose key (or, with byText, what it copies) folds to
// query, or with userRows the first of the user's.
const Entry *firstFolded(const Catalogs &catalogs, Entry::Kind catalog, std::string_view query,
                         bool byText, bool userRows) {
    const std::vector<Entry> &rows = entries(catalog, catalogs);
    const std::size_t builtin = builtinRowCount(catalogs, catalog);
    const std::size_t from = userRows ? builtin : 0;
    const std::size_t to = userRows ? rows.size() : builtin;
    for (std::size_t row = from; row < to; ++row)
        if (foldedName(byText ? rows[row].copied : rows[row].key) == query)
            return &rows[row];
    return nullptr;
}

} // namespace

std::optional<Entry::Kind> catalogNamed(std::string_view name) {
    if (name == "emoticons")
        return Entry::Kind::Emoticon;
    if (name == "pictures")
        return Entry::Kind::Picture;
    if (name == "acronyms")
        return Entry::Kind::Acronym;
    return std::nullopt;
}

const Catalogs &builtinCatalogs() {
    static const Catalogs catalogs = [] {
        Catalogs tables;
        for (int row = 0; row < kEmoticonCount; ++row)
            tables.emoticons.push_back(makeEntry(Entry::Kind::Emoticon, row, false,
                                                 kEmoticons[row].name, kEmoticons[row].copied));
        for (int cell = 0; cell < kPaletteCount; ++cell)
            tables.pictures.push_back(pictureEntry(cell));
        for (int row = 0; row < kAcronymCount; ++row)
            tables.acronyms.push_back(makeEntry(Entry::Kind::Acronym, row, false,
                                                kAcronyms[row].name, kAcronyms[row].copied));
        tables.meaningOrder.assign(std::begin(kMeaningOrder), std::end(kMeaningOrder));
        tables.builtinEmoticonCount = tables.emoticons.size();
        tables.builtinAcronymCount = tables.acronyms.size();
        return tables;
    }();
    return catalogs;
}

Catalogs builtinTables() {
    return builtinCatalogs();
}

const std::vector<Entry> &entries(Entry::Kind catalog, const Catalogs &catalogs) {
    switch (catalog) {
    case Entry::Kind::Emoticon:
        return catalogs.emoticons;
    case Entry::Kind::Picture:
        return catalogs.pictures;
    case Entry::Kind::Acronym:
    case Entry::Kind::Meaning:
        break;
    }
    return catalogs.acronyms;
}

std::vector<Found> find(std::string_view query, Scope scope, const Catalogs &catalogs) {
    const std::string wanted = foldedName(query);
    std::vector<Found> found;
    if (wanted.empty())
        return found;
    for (const Entry::Kind catalog : kWindowOrder) {
        if ((catalog == Entry::Kind::Emoticon && !scope.emoticons) ||
            (catalog == Entry::Kind::Picture && !scope.pictures) ||
            (catalog == Entry::Kind::Acronym && !scope.acronyms))
            continue;
        for (const Entry &entry : entries(catalog, catalogs)) {
            std::optional<Rank> best;
            bool byMeaning = false;
            const auto consider = [&](std::string_view field, bool meaning) {
                const std::optional<Rank> rank = rankOf(foldedName(field), wanted);
                if (rank && (!best || *rank < *best)) {
                    best = rank;
                    byMeaning = meaning;
                }
            };
            if (catalog == Entry::Kind::Picture)
                consider(kPictures[entry.row].name, false);
            else
                consider(entry.key, false);
            if (catalog == Entry::Kind::Acronym)
                consider(entry.copied, true);
            else if (scope.codes)
                consider(entry.copied, false);
            if (best)
                found.push_back({&entry, *best, byMeaning});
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
    for (const Entry::Kind catalog : kWindowOrder)
        for (const Entry &entry : entries(catalog, catalogs)) {
            if (isLine(entry.key, entry.copied))
                return entry.copied;
            if (catalog == Entry::Kind::Acronym && isLine(entry.copied, entry.key))
                return entry.key;
        }
    const std::string query = foldedName(key);
    if (query.empty())
        return std::nullopt;
    for (const bool userRows : {false, true}) {
        for (const Entry::Kind catalog : kWindowOrder)
            if (const Entry *entry = firstFolded(catalogs, catalog, query, false, userRows))
                return entry->copied;
        if (const Entry *entry = firstFolded(catalogs, Entry::Kind::Acronym, query, true, userRows))
            return entry->key;
    }
    return std::nullopt;
}

int firstRowWithMeaning(std::string_view meaning, const Catalogs &catalogs) {
    const auto &rows = catalogs.acronyms;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const Entry &row) { return row.copied == meaning; });
    return found == rows.end() ? -1 : int(found - rows.begin());
}

} // namespace zib::search
