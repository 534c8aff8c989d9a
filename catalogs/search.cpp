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

// The best rank of a row's fields, the whole query first and the forgiving ranks only where
// it is in no field; whether the text ranked better.
std::optional<std::pair<Rank, bool>> rankRow(const match::Query &query, std::string_view name,
                                             std::optional<std::string_view> text) {
    // One word that forgives no typo has no forgiving rank (two words at least, or a typo).
    const bool forgiving =
        query.words().size() > 1 || (query.words().size() == 1 && query.words()[0].typoForgiven);
    for (const auto rankIn : {wholeRankIn, forgivingRankIn}) {
        if (rankIn == forgivingRankIn && !forgiving)
            break;
        std::optional<Rank> best = rankIn(name, query);
        bool byText = false;
        if (text) {
            const std::optional<Rank> rank = rankIn(*text, query);
            if (rank && (!best || *rank < *best)) {
                best = rank;
                byText = true;
            }
        }
        if (best)
            return std::pair(*best, byText);
    }
    return std::nullopt;
}

} // namespace

RowSearch::RowSearch(std::string_view typed, Scope scope) : m_query(typed), m_scope(scope) {}

bool RowSearch::add(std::string_view foldedName, std::optional<std::string_view> foldedText,
                    bool isAcronym) {
    const std::size_t row = m_added++;
    for (std::size_t word = 0; word < m_query.words().size(); ++word) {
        const std::string_view typed = m_query.words()[word].text;
        if (m_query.words()[word].typoForgiven &&
            (match::startsAWord(foldedName, typed) ||
             (foldedText && match::startsAWord(*foldedText, typed))))
            m_query.refuseTypo(word);
    }
    const auto rank = rankRow(m_query, foldedName, foldedText);
    if (!rank)
        return false;
    if (rank->first == Rank::OneTypo)
        m_byTypo.push_back({m_kept.size(), std::string(foldedName),
                            foldedText ? std::optional<std::string>(*foldedText) : std::nullopt,
                            isAcronym});
    m_kept.push_back({row, false, rank->first, rank->second && isAcronym});
    return true;
}

std::vector<RowSearch::Kept> RowSearch::finish() {
    if (m_query.empty())
        return {};
    for (std::size_t word = 0; word < m_query.words().size(); ++word)
        if (m_scope.emoji && m_query.words()[word].typoForgiven &&
            emoji::startsAWord(m_query.words()[word].text))
            m_query.refuseTypo(word);
    // A typo that is no longer forgiven takes its rows back.
    std::vector<bool> takenBack(m_kept.size(), false);
    for (const Candidate &candidate : m_byTypo) {
        const auto rank = rankRow(m_query, candidate.name,
                                  candidate.text ? std::optional<std::string_view>(*candidate.text)
                                                 : std::nullopt);
        if (!rank)
            takenBack[candidate.kept] = true;
        else
            m_kept[candidate.kept].byMeaning = rank->second && candidate.isAcronym;
    }
    std::vector<Kept> found;
    found.reserve(m_kept.size());
    for (std::size_t at = 0; at < m_kept.size(); ++at)
        if (!takenBack[at])
            found.push_back(m_kept[at]);
    if (m_scope.emoji)
        for (const emoji::FoundEmoji &emoji : emoji::find(m_query))
            found.push_back({std::size_t(emoji.index), true, emoji.rank, false});
    // Stable: the window's order stays within each rank.
    std::stable_sort(found.begin(), found.end(),
                     [](const Kept &a, const Kept &b) { return a.rank < b.rank; });
    return found;
}

std::vector<Found> find(std::string_view typed, Scope scope, const Catalogs &catalogs) {
    RowSearch search(typed, scope);
    if (search.empty())
        return {};
    const std::vector<Searched> searched = searchedCatalogs(scope, catalogs);
    std::vector<const Entry *> rows;
    for (const Searched &catalog : searched)
        for (std::size_t row = 0; row < catalog.rows->size(); ++row) {
            const std::optional<std::string_view> text =
                catalog.texts ? std::optional<std::string_view>((*catalog.texts)[row])
                              : std::nullopt;
            rows.push_back(&(*catalog.rows)[row]);
            search.add((*catalog.names)[row], text, catalog.catalog == Entry::Kind::Acronym);
        }
    std::vector<Found> found;
    for (const RowSearch::Kept &kept : search.finish())
        found.push_back({kept.isEmoji ? &emoji::foundEntry(int(kept.row)) : rows[kept.row],
                         kept.rank, kept.byMeaning});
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
