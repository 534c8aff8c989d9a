#include "catalogs/search.h"

#include "catalogs/acronymdata.h"
#include "catalogs/emoticons.h"
#include "catalogs/palette.h"
#include "catalogs/utf8text.h"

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

Entry entryAt(Catalog catalog, int row) {
    switch (catalog) {
    case Catalog::Emoticons:
        return {catalog, row, kEmoticons[row].name, kEmoticons[row].code};
    case Catalog::Pictures:
        return {catalog, row, pictureKey(row), PaletteCodes[row]};
    case Catalog::Acronyms:
        break;
    }
    return {catalog, row, kAcronymRows[row].acronym, kAcronymRows[row].meaning};
}

int rowCount(Catalog catalog) {
    switch (catalog) {
    case Catalog::Emoticons:
        return kEmoticonCount;
    case Catalog::Pictures:
        return kPaletteCount;
    case Catalog::Acronyms:
        break;
    }
    return kAcronymCount;
}

constexpr Catalog kWindowOrder[] = {Catalog::Emoticons, Catalog::Pictures, Catalog::Acronyms};

// The first row of catalog whose key (or, with byText, text) folds to query.
std::optional<Entry> firstFolded(Catalog catalog, std::string_view query, bool byText) {
    for (int row = 0; row < rowCount(catalog); ++row) {
        const Entry entry = entryAt(catalog, row);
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

std::vector<Entry> entries(Catalog catalog) {
    std::vector<Entry> rows;
    rows.reserve(std::size_t(rowCount(catalog)));
    for (int row = 0; row < rowCount(catalog); ++row)
        rows.push_back(entryAt(catalog, row));
    return rows;
}

std::vector<Found> find(std::string_view query, Scope scope) {
    const std::string wanted = foldedName(query);
    std::vector<Found> found;
    if (wanted.empty())
        return found;
    for (const Catalog catalog : kWindowOrder) {
        if ((catalog == Catalog::Emoticons && !scope.emoticons) ||
            (catalog == Catalog::Pictures && !scope.pictures) ||
            (catalog == Catalog::Acronyms && !scope.acronyms))
            continue;
        for (int row = 0; row < rowCount(catalog); ++row) {
            const Entry entry = entryAt(catalog, row);
            std::optional<Rank> best;
            const auto consider = [&](std::string_view field) {
                const std::optional<Rank> rank = rankOf(foldedName(field), wanted);
                if (rank && (!best || *rank < *best))
                    best = rank;
            };
            if (catalog == Catalog::Pictures) {
                consider(PaletteDescriptions[row]);
            } else {
                consider(entry.key);
                if (catalog == Catalog::Acronyms)
                    consider(entry.text);
            }
            if (best)
                found.push_back({entry, *best});
        }
    }
    // Stable: the window's order stays within each rank.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.rank < b.rank; });
    return found;
}

std::optional<std::string_view> copyText(std::string_view key) {
    for (const Catalog catalog : kWindowOrder)
        for (int row = 0; row < rowCount(catalog); ++row) {
            const Entry entry = entryAt(catalog, row);
            if (key.size() == entry.key.size() + 1 + entry.text.size() &&
                key.substr(0, entry.key.size()) == entry.key && key[entry.key.size()] == '\t' &&
                key.substr(entry.key.size() + 1) == entry.text)
                return entry.text;
        }
    const std::string query = foldedName(key);
    if (query.empty())
        return std::nullopt;
    for (const Catalog catalog : kWindowOrder)
        if (const auto entry = firstFolded(catalog, query, false))
            return entry->text;
    if (const auto entry = firstFolded(Catalog::Acronyms, query, true))
        return entry->key;
    return std::nullopt;
}

} // namespace zib::search
