#include "catalogs/search.h"

#include "catalogs/acronymdata.h"
#include "catalogs/emoticons.h"
#include "catalogs/palette.h"

#include <algorithm>
#include <array>

namespace zib::search {

namespace {

// The base letter of each of U+00C0 to U+017F: '*' keeps the letter, lower-cased; '=' keeps
// the character as it is; '+' is "ß", which folds to "ss".
constexpr std::string_view kLatinBase = "aaaaaa*ceeeeiiii"
                                        "*nooooo=*uuuuy*+"
                                        "aaaaaa=ceeeeiiii"
                                        "=nooooo==uuuuy=y"
                                        "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii*=jjkk="
                                        "llllllllllnnnnnn=*=oooooo*=rrrrrrsssssssstttttt"
                                        "uuuuuuuuuuuuwwyyyzzzzzzs";
constexpr char32_t kLatinFirst = 0xC0;
static_assert(kLatinBase.size() == 0x180 - kLatinFirst);

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point at text[i], advancing i; kNotUtf8 for a byte that starts no valid sequence,
// which then stands for itself.
char32_t decode(std::string_view text, std::size_t &i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
        length = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
    }
    if (length == 0 || text.size() - i < length) {
        ++i;
        return kNotUtf8;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kNotUtf8;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

void encode(char32_t cp, std::string &out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isBlank(char32_t cp) {
    return cp == ' ' || (cp >= '\t' && cp <= '\r') || cp == 0xA0;
}

bool isCombiningMark(char32_t cp) {
    return cp >= 0x300 && cp <= 0x36F;
}

// Appends the folded form of one character.
void foldInto(char32_t cp, std::string &out) {
    if (cp >= 'A' && cp <= 'Z') {
        out += char(cp - 'A' + 'a');
        return;
    }
    if (cp < kLatinFirst || cp >= kLatinFirst + kLatinBase.size())
        return encode(cp, out);
    switch (const char base = kLatinBase[cp - kLatinFirst]) {
    case '=':
        return encode(cp, out);
    case '*': // upper and lower case sit 0x20 apart in Latin-1, side by side after it
        return encode(cp < 0x100 ? cp + 0x20 : cp + 1, out);
    case '+':
        out += "ss";
        return;
    default:
        out += base;
    }
}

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
        if (fold(byText ? entry.text : entry.key) == query)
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

std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t cp = decode(text, i);
        if (isBlank(cp)) {
            blank = !out.empty();
            continue;
        }
        if (isCombiningMark(cp))
            continue;
        if (blank)
            out += ' ';
        blank = false;
        if (cp == kNotUtf8)
            out += text[start];
        else
            foldInto(cp, out);
    }
    return out;
}

std::vector<Found> find(std::string_view query, Scope scope) {
    const std::string wanted = fold(query);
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
                const std::optional<Rank> rank = rankOf(fold(field), wanted);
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
    const std::string query = fold(key);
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
