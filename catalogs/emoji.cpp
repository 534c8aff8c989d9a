#include "catalogs/emoji.h"

#include "catalogs/emojirecords.h"
#include "text/utf8text.h"

#include <algorithm>
#include <cstddef>

namespace zib::emoji {

namespace records {
extern const char kEmojiText[];
extern const EmojiRecord kEmojiRecords[];
extern const int kEmojiCount;
extern const short kEmojiByText[];
extern const CodeEmojiRecord kEmoticonEmoji[];
extern const CodeEmojiRecord kPictureEmoji[];
extern const std::size_t kEmoticonEmojiCount, kPictureEmojiCount;
} // namespace records

namespace {

std::string_view textOf(records::Slice slice) {
    return {records::kEmojiText + slice.offset, slice.length};
}

CodeEmoji codeEmoji(const records::CodeEmojiRecord *table, std::size_t size, int row) {
    if (row < 0 || std::size_t(row) >= size)
        return {};
    return {textOf(table[row].emoji), textOf(table[row].why)};
}

} // namespace

std::string_view groupName(Group group) {
    static constexpr std::string_view kNames[kGroupCount] = {
        "Caras y emociones", "Personas y cuerpo", "Animales y naturaleza",
        "Comida y bebida",   "Viajes y lugares",  "Actividades",
        "Objetos",           "Símbolos",          "Banderas"};
    return kNames[int(group)];
}

int count() {
    return records::kEmojiCount;
}

Emoji at(int index) {
    const records::EmojiRecord &record = records::kEmojiRecords[index];
    return {index,
            textOf(record.text),
            textOf(record.name),
            textOf(record.keywords),
            Group(record.group),
            textOf(record.subgroup),
            Tone(record.tone),
            index - record.baseBack,
            record.toneForms};
}

std::vector<std::string_view> keywordsOf(const Emoji &emoji) {
    std::vector<std::string_view> keywords;
    constexpr std::string_view kSeparator = " | ";
    std::string_view rest = emoji.keywords;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(kSeparator), rest.size());
        keywords.push_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + kSeparator.size(), rest.size()));
    }
    return keywords;
}

std::optional<int> indexOf(std::string_view text) {
    const short *begin = records::kEmojiByText, *end = begin + records::kEmojiCount;
    const short *found =
        std::lower_bound(begin, end, text, [](short index, std::string_view wanted) {
            return textOf(records::kEmojiRecords[index].text) < wanted;
        });
    if (found == end || textOf(records::kEmojiRecords[*found].text) != text)
        return std::nullopt;
    return *found;
}

int withTone(int index, Tone tone) {
    const Emoji emoji = at(index);
    if (tone == Tone::None || tone == Tone::Mixed)
        return emoji.base;
    const Emoji base = at(emoji.base);
    for (int form = base.index + 1; form <= base.index + base.toneForms; ++form)
        if (Tone(records::kEmojiRecords[form].tone) == tone)
            return form;
    return base.index;
}

std::string line(const Emoji &emoji) {
    std::string text(emoji.name);
    return text.append("\t").append(emoji.text);
}

std::optional<std::string_view> copyText(std::string_view key) {
    const std::size_t tab = key.find('\t');
    if (tab != std::string_view::npos) {
        const auto index = indexOf(key.substr(tab + 1));
        if (index && at(*index).name == key.substr(0, tab))
            return at(*index).text;
        return std::nullopt;
    }
    const std::string query = foldedName(key);
    if (query.empty())
        return std::nullopt;
    for (int n = 0; n < count(); ++n) {
        const Emoji emoji = at(n);
        if (foldedName(emoji.name) == query)
            return emoji.text;
    }
    return std::nullopt;
}

CodeEmoji emoticonEmoji(int row) {
    return codeEmoji(records::kEmoticonEmoji, records::kEmoticonEmojiCount, row);
}

CodeEmoji pictureEmoji(int index) {
    return codeEmoji(records::kPictureEmoji, records::kPictureEmojiCount, index);
}

Entry entryOf(int index) {
    const Emoji emoji = at(index);
    return makeEntry(Entry::Kind::Emoji, index, false, std::string(emoji.name),
                     std::string(emoji.text));
}

std::optional<Entry> recalledEmoji(const Entry &kept) {
    const std::optional<int> index = indexOf(kept.copied);
    if (!index || at(*index).name != kept.key)
        return std::nullopt;
    return entryOf(*index);
}

namespace {

std::string_view untonedEmojiOf(const Entry &entry) {
    if (entry.usersOwn)
        return {};
    switch (entry.kind) {
    case Entry::Kind::Emoticon:
        return emoticonEmoji(entry.row).emoji;
    case Entry::Kind::Picture:
        return pictureEmoji(entry.row).emoji;
    case Entry::Kind::Emoji:
        return entry.copied;
    case Entry::Kind::Acronym:
    case Entry::Kind::Meaning:
        break;
    }
    return {};
}

} // namespace

std::string_view emojiOf(const Entry &entry, Tone tone) {
    const std::string_view emoji = untonedEmojiOf(entry);
    const std::optional<int> index = emoji.empty() ? std::nullopt : indexOf(emoji);
    if (!index || at(*index).tone != Tone::None)
        return emoji;
    return at(withTone(*index, tone)).text;
}

std::string copiedAs(const Entry &entry, CopyAs as, Tone tone) {
    const std::string_view emoji = emojiOf(entry, tone);
    if (entry.kind == Entry::Kind::Emoji && !entry.usersOwn)
        return std::string(emoji);
    if (emoji.empty() || emoji == entry.copied || as == CopyAs::Code)
        return entry.copied;
    if (as == CopyAs::Emoji)
        return std::string(emoji);
    return entry.copied + ' ' + std::string(emoji);
}

Entry copiedEntry(const Entry &entry, Tone tone) {
    if (entry.kind != Entry::Kind::Emoji || entry.usersOwn)
        return entry;
    const std::string_view copied = emojiOf(entry, tone);
    if (copied == entry.copied)
        return entry;
    return entryOf(*indexOf(copied)); // a form of the table's own
}

Entry namingEmoji(Entry entry) {
    const std::string_view emoji = emojiOf(entry, Tone::None);
    if (emoji.empty() || emoji == entry.copied)
        return entry;
    const std::string both = copiedAs(entry, CopyAs::Both, Tone::None);
    entry.shown.append(" ").append(emoji);
    // A picture is read code first, then what it shows; an emoticon name, then its code.
    if (entry.spoken.compare(0, entry.copied.size() + 1, entry.copied + ' ') == 0)
        entry.spoken.replace(0, entry.copied.size(), both);
    else
        entry.spoken.append(" ").append(emoji);
    return entry;
}

} // namespace zib::emoji
