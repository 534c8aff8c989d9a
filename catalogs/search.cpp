#include "catalogs/search.h"

#include "catalogs/emojisearch.h"
#include "catalogs/tables.h"
#include "text/utf8text.h"

#include <algorithm>
#include <cassert>

namespace zib::search {

namespace {

std::optional<Rank> wholeRankIn(std::string_view field, const match::Query &query) {
    return match::rankInField(field, query.folded());
}

std::optional<Rank> forgivingRankIn(std::string_view field, const match::Query &query) {
    return match::forgivingRank(query, &field, 1);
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
    case Entry::Kind::Emoji: // not in the catalogs
        break;
    }
    return catalogs.builtinAcronymCount;
}

constexpr Entry::Kind kWindowOrder[] = {Entry::Kind::Emoticon, Entry::Kind::Picture,
                                        Entry::Kind::Acronym};

// What catalog names of three things, one a catalog (a meaning is an acronym's row).
template <typename Thing>
const Thing &ofCatalog(Entry::Kind catalog, const Thing &emoticons, const Thing &pictures,
                       const Thing &acronyms) {
    switch (catalog) {
    case Entry::Kind::Emoticon:
        return emoticons;
    case Entry::Kind::Picture:
        return pictures;
    case Entry::Kind::Acronym:
    case Entry::Kind::Meaning:
    case Entry::Kind::Emoji: // not in the catalogs
        break;
    }
    return acronyms;
}

const CatalogIndex &indexOf(Entry::Kind catalog, const Catalogs &catalogs) {
    return ofCatalog(catalog, catalogs.emoticonIndex, catalogs.pictureIndex, catalogs.acronymIndex);
}

// The folded forms of texts past those in folded.
template <typename TextOf>
void foldTheRest(std::vector<std::string> &folded, std::size_t count, TextOf textOf) {
    folded.reserve(count);
    for (std::size_t row = folded.size(); row < count; ++row)
        folded.push_back(foldedName(textOf(row)));
}

void indexCatalog(const std::vector<Entry> &rows, CatalogIndex &index, bool byTexts) {
    foldTheRest(index.foldedKeys, rows.size(), [&](std::size_t row) { return rows[row].key; });
    foldTheRest(index.foldedTexts, rows.size(), [&](std::size_t row) { return rows[row].copied; });
    const auto folded = [](const std::vector<std::string> &texts) {
        return [&texts](int row) { return std::string_view(texts[std::size_t(row)]); };
    };
    index.byFoldedKey = RowIndex::of(rows.size(), folded(index.foldedKeys));
    if (!byTexts)
        return;
    index.byText = RowIndex::of(
        rows.size(), [&rows](int row) { return std::string_view(rows[std::size_t(row)].copied); });
    index.byFoldedText = RowIndex::of(rows.size(), folded(index.foldedTexts));
}

// The first row of catalog whose key (or, with byText, what it copies) folds to query and
// that accept(row) takes, or -1.
template <typename Accept>
int firstFolded(const Catalogs &catalogs, Entry::Kind catalog, std::string_view query, bool byText,
                Accept accept) {
    const CatalogIndex &index = indexOf(catalog, catalogs);
    const std::vector<std::string> &folded = byText ? index.foldedTexts : index.foldedKeys;
    return (byText ? index.byFoldedText : index.byFoldedKey)
        .firstWith(
            query, [&folded](int row) { return std::string_view(folded[std::size_t(row)]); },
            accept);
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
        indexCatalogs(tables);
        return tables;
    }();
    return catalogs;
}

Catalogs builtinTables() {
    return builtinCatalogs();
}

void indexCatalogs(Catalogs &catalogs) {
    indexCatalog(catalogs.emoticons, catalogs.emoticonIndex, false);
    indexCatalog(catalogs.pictures, catalogs.pictureIndex, false);
    indexCatalog(catalogs.acronyms, catalogs.acronymIndex, true);
    foldTheRest(catalogs.foldedPictureNames, catalogs.pictures.size(),
                [](std::size_t cell) { return kPictures[cell].name; });
}

const std::vector<Entry> &entries(Entry::Kind catalog, const Catalogs &catalogs) {
    return ofCatalog(catalog, catalogs.emoticons, catalogs.pictures, catalogs.acronyms);
}

namespace {

// A catalog as the search reads it: its rows, their folded names, and what they copy, folded,
// where that is searched too.
struct Searched {
    Entry::Kind catalog;
    const std::vector<Entry> *rows;
    const std::vector<std::string> *names;
    const std::vector<std::string> *texts; // null where not searched
};

std::vector<Searched> searchedCatalogs(Scope scope, const Catalogs &catalogs) {
    std::vector<Searched> searched;
    for (const Entry::Kind catalog : kWindowOrder) {
        if ((catalog == Entry::Kind::Emoticon && !scope.emoticons) ||
            (catalog == Entry::Kind::Picture && !scope.pictures) ||
            (catalog == Entry::Kind::Acronym && !scope.acronyms))
            continue;
        const std::vector<Entry> &rows = entries(catalog, catalogs);
        const CatalogIndex &index = indexOf(catalog, catalogs);
        const std::vector<std::string> &names =
            catalog == Entry::Kind::Picture ? catalogs.foldedPictureNames : index.foldedKeys;
        assert(names.size() == rows.size() && index.foldedTexts.size() == rows.size());
        const bool byText = catalog == Entry::Kind::Acronym || scope.codes;
        searched.push_back({catalog, &rows, &names, byText ? &index.foldedTexts : nullptr});
    }
    return searched;
}

// True when word starts a word of a field searched.
bool foundAsTyped(std::string_view word, const std::vector<Searched> &searched, Scope scope) {
    for (const Searched &catalog : searched)
        for (std::size_t row = 0; row < catalog.rows->size(); ++row)
            if (match::startsAWord((*catalog.names)[row], word) ||
                (catalog.texts && match::startsAWord((*catalog.texts)[row], word)))
                return true;
    return scope.emoji && emoji::startsAWord(word);
}

} // namespace

std::vector<Found> find(std::string_view typed, Scope scope, const Catalogs &catalogs) {
    match::Query query(typed);
    std::vector<Found> found;
    if (query.empty())
        return found;
    const std::vector<Searched> searched = searchedCatalogs(scope, catalogs);
    for (std::size_t word = 0; word < query.words().size(); ++word)
        if (query.words()[word].typoForgiven &&
            foundAsTyped(query.words()[word].text, searched, scope))
            query.refuseTypo(word);
    for (const Searched &catalog : searched) {
        for (std::size_t row = 0; row < catalog.rows->size(); ++row) {
            std::optional<Rank> best;
            bool byMeaning = false;
            // The whole query first; the forgiving ranks only where it is in no field.
            for (const auto rankIn : {wholeRankIn, forgivingRankIn}) {
                best = rankIn((*catalog.names)[row], query);
                if (catalog.texts) {
                    const std::optional<Rank> rank = rankIn((*catalog.texts)[row], query);
                    if (rank && (!best || *rank < *best)) {
                        best = rank;
                        byMeaning = catalog.catalog == Entry::Kind::Acronym;
                    }
                }
                if (best)
                    break;
            }
            if (best)
                found.push_back({&(*catalog.rows)[row], *best, byMeaning});
        }
    }
    if (scope.emoji)
        for (const emoji::FoundEmoji &emoji : emoji::find(query))
            found.push_back({&emoji::foundEntry(emoji.index), emoji.rank, false});
    // Stable: the window's order stays within each rank.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.rank < b.rank; });
    return found;
}

std::optional<std::string_view> copyText(std::string_view key, const Catalogs &catalogs) {
    // A line of --list or --lookup, or of the recent entries, where a meaning picked copies
    // its acronym: no key or text holds a tab, so the line parts at its first.
    if (const std::size_t tab = key.find('\t'); tab != std::string_view::npos) {
        const std::string_view first = key.substr(0, tab);
        const std::string_view second = key.substr(tab + 1);
        const auto rowWith = [&](Entry::Kind catalog, std::string_view rowKey,
                                 std::string_view rowCopied) -> const Entry * {
            const int row = firstRowWithKey(catalog, rowKey, rowCopied, catalogs);
            return row < 0 ? nullptr : &entries(catalog, catalogs)[std::size_t(row)];
        };
        for (const Entry::Kind catalog : kWindowOrder) {
            if (const Entry *entry = rowWith(catalog, first, second))
                return entry->copied;
            if (catalog != Entry::Kind::Acronym)
                continue;
            if (const Entry *entry = rowWith(catalog, second, first))
                return entry->key;
        }
    }
    const std::string query = foldedName(key);
    if (query.empty())
        return std::nullopt;
    for (const bool userRows : {false, true}) {
        const auto fromRows = [&](Entry::Kind catalog, bool byText) -> const Entry * {
            const std::size_t builtin = builtinRowCount(catalogs, catalog);
            const int row = firstFolded(catalogs, catalog, query, byText, [&](int at) {
                return (std::size_t(at) >= builtin) == userRows;
            });
            return row < 0 ? nullptr : &entries(catalog, catalogs)[std::size_t(row)];
        };
        for (const Entry::Kind catalog : kWindowOrder)
            if (const Entry *entry = fromRows(catalog, false))
                return entry->copied;
        if (const Entry *entry = fromRows(Entry::Kind::Acronym, true))
            return entry->key;
    }
    return std::nullopt;
}

int firstRowWithMeaning(std::string_view meaning, const Catalogs &catalogs) {
    const std::vector<Entry> &rows = catalogs.acronyms;
    return catalogs.acronymIndex.byText.firstWith(
        meaning, [&rows](int row) { return std::string_view(rows[std::size_t(row)].copied); });
}

int firstRowWithKey(Entry::Kind catalog, std::string_view key, std::string_view copied,
                    const Catalogs &catalogs) {
    const std::vector<Entry> &rows = entries(catalog, catalogs);
    return firstFolded(catalogs, catalog, foldedName(key), false, [&](int at) {
        const Entry &entry = rows[std::size_t(at)];
        return entry.key == key && entry.copied == copied;
    });
}

} // namespace zib::search
