#include "emojigen/emojigen.h"

#include "tablegen/tablegen.h"
#include "text/utf8text.h"

#include <algorithm>

namespace zib::emojigen {

namespace {

constexpr char32_t kVariationSelector = 0xFE0F;
constexpr char32_t kFirstSkinTone = 0x1F3FB, kLastSkinTone = 0x1F3FF;
constexpr int kMixedTones = 6;

// CLDR's groups in their order, with our Spanish names. "Component" holds no fully-qualified
// emoji, so it has no place here.
constexpr std::string_view kGroups[][2] = {
    {"Smileys & Emotion", "Caras y emociones"},
    {"People & Body", "Personas y cuerpo"},
    {"Animals & Nature", "Animales y naturaleza"},
    {"Food & Drink", "Comida y bebida"},
    {"Travel & Places", "Viajes y lugares"},
    {"Activities", "Actividades"},
    {"Objects", "Objetos"},
    {"Symbols", "Símbolos"},
    {"Flags", "Banderas"},
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// "1F469 200D 1F4BB" as UTF-8, or nothing when a field is no code point.
bool codePoints(std::string_view hex, std::string &text) {
    text.clear();
    hex = trimmed(hex);
    while (!hex.empty()) {
        const std::size_t end = std::min(hex.find(' '), hex.size());
        const std::string_view field = hex.substr(0, end);
        if (field.empty() || field.size() > 6 ||
            field.find_first_not_of("0123456789ABCDEF") != std::string_view::npos)
            return false;
        const auto value = static_cast<char32_t>(std::stoul(std::string(field), nullptr, 16));
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        appendUtf8(text, value);
        hex = trimmed(hex.substr(end));
    }
    return !text.empty();
}

std::vector<std::string> splitKeywords(std::string_view joined) {
    std::vector<std::string> keywords;
    while (!joined.empty()) {
        const std::size_t bar = std::min(joined.find('|'), joined.size());
        const std::string_view keyword = trimmed(joined.substr(0, bar));
        if (!keyword.empty())
            keywords.emplace_back(keyword);
        joined.remove_prefix(std::min(bar + 1, joined.size()));
    }
    return keywords;
}

std::string decodedEntities(std::string_view text) {
    static constexpr std::string_view kEntities[][2] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    while (!text.empty()) {
        bool replaced = false;
        if (text.front() == '&') {
            for (const auto &entity : kEntities) {
                if (text.substr(0, entity[0].size()) == entity[0]) {
                    out.append(entity[1]);
                    text.remove_prefix(entity[0].size());
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

std::string location(const std::string &path, int line) {
    return path + ":" + std::to_string(line) + ": ";
}

// The rows of a table file, comments and blank lines aside, each with its number and its
// fields; false at a first row other than header (titles names its columns), or a row with
// another number of fields.
struct TableRow {
    int number;
    std::vector<std::string_view> fields;
};
bool tableRows(const std::string &path, std::string_view contents, std::string_view header,
               std::string_view titles, std::vector<TableRow> &rows, std::string &error) {
    const auto fieldCount = std::size_t(std::count(header.begin(), header.end(), '\t') + 1);
    int number = 0;
    bool headerSeen = false;
    while (!contents.empty()) {
        const std::string_view line = takeLine(contents);
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        if (!isValidUtf8(line)) {
            error = location(path, number) + "not UTF-8";
            return false;
        }
        if (!headerSeen) {
            if (line != header) {
                error = location(path, number) + "the first row must be the column titles " +
                        std::string(titles) + ", a tab between them";
                return false;
            }
            headerSeen = true;
            continue;
        }
        TableRow row{number, {}};
        for (std::string_view rest = line;;) {
            const std::size_t tab = rest.find('\t');
            row.fields.push_back(rest.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            rest.remove_prefix(tab + 1);
        }
        if (row.fields.size() != fieldCount) {
            error = location(path, number) + std::to_string(fieldCount) +
                    " fields expected: " + std::string(titles);
            return false;
        }
        rows.push_back(std::move(row));
    }
    if (!headerSeen) {
        error = path + ": no header row";
        return false;
    }
    return true;
}

} // namespace

std::string withoutVariationSelector(std::string_view text) {
    std::string out;
    for (const char32_t c : decodeUtf8(text))
        if (c != kVariationSelector)
            appendUtf8(out, c);
    return out;
}

bool readEmojiTest(const std::string &path, std::string_view contents,
                   std::vector<TestEntry> &entries, std::string &error) {
    entries.clear();
    std::string group, subgroup;
    int number = 0;
    while (!contents.empty()) {
        const std::string_view line = takeLine(contents);
        ++number;
        constexpr std::string_view kGroup = "# group: ", kSubgroup = "# subgroup: ";
        if (line.substr(0, kGroup.size()) == kGroup) {
            group = std::string(trimmed(line.substr(kGroup.size())));
            subgroup.clear();
            continue;
        }
        if (line.substr(0, kSubgroup.size()) == kSubgroup) {
            subgroup = std::string(trimmed(line.substr(kSubgroup.size())));
            continue;
        }
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t semicolon = line.find(';');
        const std::size_t hash = line.find('#');
        if (semicolon == std::string_view::npos || hash == std::string_view::npos ||
            hash < semicolon) {
            error = location(path, number) + "no \"code points ; status # comment\"";
            return false;
        }
        if (trimmed(line.substr(semicolon + 1, hash - semicolon - 1)) != "fully-qualified")
            continue;
        TestEntry entry;
        if (!codePoints(line.substr(0, semicolon), entry.text)) {
            error = location(path, number) + "unreadable code points";
            return false;
        }
        if (group.empty() || subgroup.empty()) {
            error = location(path, number) + "an emoji outside every group and subgroup";
            return false;
        }
        entry.group = group;
        entry.subgroup = subgroup;
        entry.line = number;
        entries.push_back(std::move(entry));
    }
    return true;
}

void readCldrAnnotations(std::string_view xml, Annotations &into) {
    constexpr std::string_view kOpen = "<annotation cp=\"", kClose = "</annotation>";
    for (std::size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at)) {
        at += kOpen.size();
        const std::size_t quote = xml.find('"', at);
        const std::size_t tagEnd = xml.find('>', quote);
        const std::size_t close = xml.find(kClose, tagEnd);
        if (quote == std::string_view::npos || tagEnd == std::string_view::npos ||
            close == std::string_view::npos)
            return;
        const std::string key =
            withoutVariationSelector(decodedEntities(xml.substr(at, quote - at)));
        const bool isName =
            xml.substr(quote, tagEnd - quote).find("type=\"tts\"") != std::string_view::npos;
        const std::string text = decodedEntities(xml.substr(tagEnd + 1, close - tagEnd - 1));
        at = close;
        if (text.find("↑↑↑") != std::string::npos) // inherited: no value of its own
            continue;
        Annotation &annotation = into[key];
        if (isName && annotation.name.empty())
            annotation.name = std::string(trimmed(text));
        else if (!isName && annotation.keywords.empty())
            annotation.keywords = splitKeywords(text);
    }
}

bool readOwnNames(const std::string &path, std::string_view contents,
                  const std::set<std::string> &fullyQualified, const Annotations &cldr,
                  Annotations &into, std::string &error) {
    std::vector<TableRow> rows;
    if (!tableRows(path, contents, "emoji\tname\tkeywords", "emoji, name and keywords", rows,
                   error))
        return false;
    for (const auto &[number, row] : rows) {
        const auto fail = [&, number = number](const std::string &what) {
            error = location(path, number) + what;
            return false;
        };
        if (!fullyQualified.count(std::string(row[0])))
            return fail("\"" + std::string(row[0]) + "\" is not a fully-qualified emoji");
        const std::string key = withoutVariationSelector(row[0]);
        const auto known = cldr.find(key);
        if (known != cldr.end() && !known->second.name.empty())
            return fail("CLDR names \"" + std::string(row[0]) + "\" already");
        if (trimmed(row[1]).empty())
            return fail("an empty name");
        if (into.count(key))
            return fail("\"" + std::string(row[0]) + "\" is named twice");
        into[key] = {std::string(trimmed(row[1])), splitKeywords(row[2])};
    }
    return true;
}

bool buildEmoji(const std::string &testPath, const std::vector<TestEntry> &entries,
                const Annotations &names, std::vector<Emoji> &emoji, std::string &error) {
    emoji.clear();
    int lastBase = -1;
    for (const TestEntry &entry : entries) {
        const auto fail = [&](const std::string &what) {
            error = location(testPath, entry.line) + entry.text + " " + what;
            return false;
        };
        Emoji out;
        out.text = entry.text;
        out.subgroup = entry.subgroup;
        const auto group = std::find_if(std::begin(kGroups), std::end(kGroups),
                                        [&](const auto &g) { return g[0] == entry.group; });
        if (group == std::end(kGroups))
            return fail("is in the group \"" + entry.group + "\", which has no Spanish name");
        out.group = int(group - std::begin(kGroups));

        // The tones in it, and the sequence without them (the key of its emoji without tone).
        std::set<char32_t> tones;
        std::string toneless;
        for (const char32_t c : decodeUtf8(entry.text)) {
            if (c >= kFirstSkinTone && c <= kLastSkinTone)
                tones.insert(c);
            else if (c != kVariationSelector)
                appendUtf8(toneless, c);
        }
        out.tone = tones.empty()       ? 0
                   : tones.size() == 1 ? int(*tones.begin() - kFirstSkinTone) + 1
                                       : kMixedTones;
        const int index = int(emoji.size());
        if (out.tone == 0) {
            lastBase = index;
        } else {
            // A tone form follows its emoji without tone in the file: the last one before it.
            // Where that emoji is listed, it must be that one.
            if (lastBase < 0 || index - lastBase > 255)
                return fail("is a tone form with no emoji without tone just before it");
            const std::string baseKey = withoutVariationSelector(emoji[lastBase].text);
            const bool listed = std::any_of(emoji.begin(), emoji.end(), [&](const Emoji &e) {
                return e.tone == 0 && withoutVariationSelector(e.text) == toneless;
            });
            if (listed && baseKey != toneless)
                return fail("is a tone form that does not follow its emoji without tone");
            out.baseBack = index - lastBase;
            ++emoji[lastBase].toneForms;
        }

        const std::string key = withoutVariationSelector(entry.text);
        const auto named = names.find(key);
        std::vector<std::string> keywords;
        if (named != names.end() && !named->second.name.empty()) {
            out.name = named->second.name;
            keywords = named->second.keywords;
        } else if (out.tone != 0 && !emoji[lastBase].name.empty()) {
            // A tone form no annotation names: its emoji's name and the tones', as CLDR does.
            out.name = emoji[lastBase].name + ":";
            keywords = splitKeywords(emoji[lastBase].keywords);
            keywords.push_back(emoji[lastBase].name);
            const char *separator = " ";
            for (const char32_t tone : tones) {
                std::string modifier;
                appendUtf8(modifier, tone);
                const auto toneName = names.find(modifier);
                if (toneName == names.end() || toneName->second.name.empty())
                    return fail("has a skin tone with no Spanish name");
                out.name.append(separator).append(toneName->second.name);
                keywords.push_back(toneName->second.name);
                separator = ", ";
            }
        } else {
            return fail("has no Spanish name");
        }
        keywords.erase(std::remove(keywords.begin(), keywords.end(), out.name), keywords.end());
        for (const std::string &keyword : keywords)
            out.keywords.append(out.keywords.empty() ? "" : " | ").append(keyword);
        emoji.push_back(std::move(out));
    }
    // A name is the key --copy takes, so no two may read alike.
    std::map<std::string, std::size_t> folded;
    for (std::size_t n = 0; n < emoji.size(); ++n) {
        const auto [known, fresh] = folded.emplace(foldedName(emoji[n].name), n);
        if (!fresh) {
            error = location(testPath, entries[n].line) + emoji[n].text + " is named \"" +
                    emoji[n].name + "\" as " + emoji[known->second].text + " is";
            return false;
        }
    }
    return true;
}

bool readCodeEmoji(const std::string &path, std::string_view contents,
                   const std::vector<std::string> &emoticonNames, int pictureCount,
                   const std::set<std::string> &fullyQualified, CodeEmojiTable &table,
                   std::string &error) {
    std::vector<TableRow> rows;
    if (!tableRows(path, contents, "key\temoji\twhy", "key, emoji and why", rows, error))
        return false;
    table.emoticons.assign(emoticonNames.size(), {});
    table.pictures.assign(std::size_t(std::max(pictureCount, 0)), {});
    std::vector<char> emoticonSeen(emoticonNames.size()), pictureSeen(table.pictures.size());
    for (const auto &[number, row] : rows) {
        const auto fail = [&, number = number](const std::string &what) {
            error = location(path, number) + what;
            return false;
        };
        const std::string key(row[0]), emojiText(row[1]), why(trimmed(row[2]));
        CodeEmoji *target = nullptr;
        char *seen = nullptr;
        const auto name = std::find(emoticonNames.begin(), emoticonNames.end(), key);
        const bool decimal = !key.empty() && key.size() <= 3 &&
                             key.find_first_not_of("0123456789") == std::string::npos &&
                             (key.size() == 1 || key.front() != '0');
        const int index = decimal ? std::stoi(key) : -1;
        if (name != emoticonNames.end()) {
            const auto n = std::size_t(name - emoticonNames.begin());
            target = &table.emoticons[n];
            seen = &emoticonSeen[n];
        } else if (index >= 0 && index < pictureCount) {
            target = &table.pictures[std::size_t(index)];
            seen = &pictureSeen[std::size_t(index)];
        } else {
            return fail("\"" + key + "\" is neither an emoticon name nor a picture index");
        }
        if (*seen)
            return fail("\"" + key + "\" has a row already");
        *seen = 1;
        if (!emojiText.empty() && !fullyQualified.count(emojiText))
            return fail("\"" + emojiText + "\" is not a fully-qualified emoji");
        if (emojiText.empty() && why.empty())
            return fail("\"" + key + "\" has no emoji and no reason why");
        if (hasControlCharacter(why))
            return fail("a control character");
        *target = {emojiText, why};
    }
    for (std::size_t n = 0; n < emoticonNames.size(); ++n)
        if (!emoticonSeen[n]) {
            error = path + ": no row for the emoticon \"" + emoticonNames[n] + "\"";
            return false;
        }
    for (std::size_t n = 0; n < pictureSeen.size(); ++n)
        if (!pictureSeen[n]) {
            error = path + ": no row for the picture " + std::to_string(n);
            return false;
        }
    return true;
}

namespace {

// One blob of every text, each slice written as {offset, length}.
class Blob {
public:
    std::string slice(std::string_view text) {
        const auto known = offsets_.find(std::string(text));
        std::size_t offset;
        if (known != offsets_.end()) {
            offset = known->second;
        } else {
            offset = text_.size();
            text_.append(text);
            offsets_.emplace(std::string(text), offset);
        }
        return "{" + std::to_string(offset) + ", " + std::to_string(text.size()) + "}";
    }
    const std::string &text() const { return text_; }

private:
    std::string text_;
    std::map<std::string, std::size_t> offsets_;
};

void appendCodeRecords(std::string &out, Blob &blob, std::string_view name,
                       const std::vector<CodeEmoji> &rows) {
    out.append("extern const CodeEmojiRecord ").append(name).append("[];\n");
    out.append("const CodeEmojiRecord ").append(name).append("[] = {\n");
    for (const CodeEmoji &row : rows)
        out.append("    {")
            .append(blob.slice(row.emoji))
            .append(", ")
            .append(blob.slice(row.why))
            .append("},\n");
    out.append("};\n");
}

std::vector<std::string_view> keywordList(std::string_view keywords) {
    std::vector<std::string_view> out;
    constexpr std::string_view kSeparator = " | ";
    while (!keywords.empty()) {
        const std::size_t end = std::min(keywords.find(kSeparator), keywords.size());
        out.push_back(keywords.substr(0, end));
        keywords.remove_prefix(std::min(end + kSeparator.size(), keywords.size()));
    }
    return out;
}

template <typename Number>
void appendNumbers(std::string &out, std::string_view type, std::string_view name,
                   const std::vector<Number> &numbers) {
    out.append("extern const ").append(type).append(" ").append(name).append("[];\n");
    out.append("const ").append(type).append(" ").append(name).append("[] = {");
    for (std::size_t n = 0; n < numbers.size(); ++n)
        out.append(n % 16 == 0 ? "\n    " : " ").append(std::to_string(numbers[n])).append(",");
    out.append("\n};\n");
}

void appendText(std::string &out, std::string_view name, std::string_view text) {
    out.append("extern const char ").append(name).append("[];\nconst char ").append(name);
    out.append("[] =");
    for (std::size_t at = 0; at < text.size(); at += 96)
        out.append("\n    ").append(tablegen::literal(text.substr(at, 96)));
    out.append(";\n");
}

} // namespace

SearchFields searchFields(const std::vector<Emoji> &emoji) {
    SearchFields fields;
    const auto add = [&fields](std::size_t index, std::string_view field) {
        fields.fieldStart.push_back(fields.text.size());
        fields.emojiOf.push_back(int(index));
        fields.text.append(foldedName(field)).append("\n");
    };
    std::vector<std::string_view> baseKeywords;
    for (std::size_t index = 0; index < emoji.size(); ++index) {
        const Emoji &e = emoji[index];
        const std::vector<std::string_view> keywords = keywordList(e.keywords);
        if (e.baseBack == 0) {
            baseKeywords = keywords;
            add(index, e.name);
        }
        for (const std::string_view keyword : keywords)
            if (e.baseBack == 0 ||
                std::find(baseKeywords.begin(), baseKeywords.end(), keyword) == baseKeywords.end())
                add(index, keyword);
    }
    fields.wordsEnd = fields.text.size();
    for (std::size_t index = 0; index < emoji.size(); ++index)
        if (emoji[index].baseBack != 0)
            add(index, emoji[index].name);
    fields.fieldStart.push_back(fields.text.size());
    return fields;
}

std::string sourceText(const std::vector<Emoji> &emoji, const CodeEmojiTable &codes,
                       std::string_view sources) {
    Blob blob;
    std::string records;
    records.append("extern const EmojiRecord kEmojiRecords[];\n");
    records.append("const EmojiRecord kEmojiRecords[] = {\n");
    for (const Emoji &e : emoji) {
        records.append("    {").append(blob.slice(e.text)).append(", ");
        records.append(blob.slice(e.name)).append(", ").append(blob.slice(e.keywords));
        records.append(", ").append(blob.slice(e.subgroup)).append(", ");
        records.append(std::to_string(e.group)).append(", ").append(std::to_string(e.tone));
        records.append(", ").append(std::to_string(e.toneForms)).append(", ");
        records.append(std::to_string(e.baseBack)).append("},\n");
    }
    records.append("};\n");
    records.append("extern const int kEmojiCount;\nconst int kEmojiCount = ");
    records.append(std::to_string(emoji.size())).append(";\n");

    // Indices sorted by text, for lookups by text.
    std::vector<int> byText(emoji.size());
    for (std::size_t n = 0; n < byText.size(); ++n)
        byText[n] = int(n);
    std::sort(byText.begin(), byText.end(), [&](int a, int b) {
        return emoji[std::size_t(a)].text < emoji[std::size_t(b)].text;
    });
    records.append("extern const short kEmojiByText[];\nconst short kEmojiByText[] = {");
    for (std::size_t n = 0; n < byText.size(); ++n)
        records.append(n % 16 == 0 ? "\n    " : " ").append(std::to_string(byText[n])).append(",");
    records.append("\n};\n");

    appendCodeRecords(records, blob, "kEmoticonEmoji", codes.emoticons);
    appendCodeRecords(records, blob, "kPictureEmoji", codes.pictures);
    records.append("extern const std::size_t kEmoticonEmojiCount, kPictureEmojiCount;\n");
    records.append("const std::size_t kEmoticonEmojiCount = ")
        .append(std::to_string(codes.emoticons.size()))
        .append(", kPictureEmojiCount = ")
        .append(std::to_string(codes.pictures.size()))
        .append(";\n");

    const SearchFields search = searchFields(emoji);
    appendText(records, "kSearchText", search.text);
    appendNumbers(records, "std::uint32_t", "kSearchFieldStart", search.fieldStart);
    appendNumbers(records, "std::uint16_t", "kSearchFieldEmoji", search.emojiOf);
    records.append("extern const std::size_t kSearchFieldCount, kSearchWordsEnd;\n");
    records.append("const std::size_t kSearchFieldCount = ")
        .append(std::to_string(search.emojiOf.size()))
        .append(", kSearchWordsEnd = ")
        .append(std::to_string(search.wordsEnd))
        .append(";\n");

    std::string out = "// Made by emojigen from ";
    out.append(sources).append(": edit those.\n\n#include \"catalogs/emojirecords.h\"\n\n");
    out.append("#include <cstddef>\n#include <cstdint>\n\nnamespace zib::emoji::records {\n\n");
    appendText(out, "kEmojiText", blob.text());
    out.append("\n").append(records).append("\n} // namespace zib::emoji::records\n");
    return out;
}

} // namespace zib::emojigen
