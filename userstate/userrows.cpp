/*
 * Turns the user's tab-separated tables into rows and joins them to the built-in catalogs.
 * visitRows splits and checks the lines and hands each good one to a visitor; the table functions
 * use one that builds entries, while readUserRows takes the caller's own. mergeCatalogs copies the
 * built-in catalogs, appends the user rows whose folded key TakenKeys finds free, and then makes
 * as much index and order as the depth asks for. A bad or duplicate line costs only itself: it
 * adds a problem and reading goes on.
 */
#include "userstate/userrows.h"

#include "catalogs/search.h"
#include "text/meaningorder.h"
#include "text/utf8text.h"
#include "userstate/userfiles.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace zib {

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Why line cannot be read, or nothing when it holds a row: its key and text then.
std::string unreadable(std::string_view line, Entry::Kind kind, std::string_view &key,
                       std::string_view &text) {
    const char *keyName = kind == Entry::Kind::Emoticon ? "name" : "acronym";
    const char *textName = kind == Entry::Kind::Emoticon ? "code" : "meaning";
    if (line.size() > kLongestUserLine)
        return "longer than " + std::to_string(kLongestUserLine) + " bytes";
    if (!isValidUtf8(line))
        return "not UTF-8";
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return std::string("no tab between ") + keyName + " and " + textName;
    if (line.find('\t', tab + 1) != std::string_view::npos)
        return "more than one tab";
    // key and text are views into line, set only once exactly one tab is known; the caller may use
    // them only when the returned string is empty. A line that starts with its tab gives an empty
    // key and is refused below.
    key = trimmed(line.substr(0, tab));
    text = trimmed(line.substr(tab + 1));
    if (key.empty())
        return std::string("empty ") + keyName;
    if (text.empty())
        return std::string("empty ") + textName;
    if (hasControlCharacter(key) || hasControlCharacter(text))
        return "a control character";
    return {};
}

std::string where(const std::string &path, int line) {
    return "zib: " + path + ":" + std::to_string(line) + ": ";
}

// Appends the table's rows whose keys are not taken yet to rows, and their folded keys to
// foldedKeys, which holds those of rows already.
void appendNewRows(UserTable &table, std::vector<Entry> &rows, std::vector<std::string> &foldedKeys,
                   Problems &problems) {
    foldedKeys.reserve(rows.size() + table.rows.size());
    rows.reserve(rows.size() + table.rows.size());
    // taken copies the keys it is given, so foldedKeys can grow in the loop. Everything already in
    // it is reported as built-in.
    TakenKeys taken(table.kind, foldedKeys);
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        Entry &row = table.rows[i];
        std::string folded = foldedName(row.key);
        if (!taken.take(folded, row.key, table.path, table.lines[i], problems))
            continue;
        // foldedKeys and rows grow together, so an index means the same row in both.
        foldedKeys.push_back(std::move(folded));
        rows.push_back(std::move(row));
        rows.back().row = int(rows.size() - 1);
    }
}

// What adds each row read to table, as an entry of its own.
UserRowVisitor appendingTo(UserTable &table) {
    // The visitor keeps a reference to table, so table must outlive it. Key and text are copied
    // into strings because their views end with the call.
    return [&table](const UserRow &row) {
        table.rows.push_back(
            makeEntry(table.kind, -1, true, std::string(row.key), std::string(row.text)));
        table.lines.push_back(row.line);
    };
}

// Each row of contents, as parseUserTable takes them.
void visitRows(Entry::Kind kind, const std::string &path, std::string_view contents,
               Problems &problems, const UserRowVisitor &visit) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A byte order mark would otherwise become part of the first key or hide a leading "#".
    if (contents.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        contents.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!contents.empty()) {
        std::string_view line = takeLine(contents);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines and comments are skipped after counting, so the numbers in problems match
        // the file. Blanks before a "#" are allowed.
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        std::string_view key, text;
        const std::string problem = unreadable(line, kind, key, text);
        if (!problem.empty()) {
            problems.push_back(where(path, number) + problem + "; the line is skipped");
            continue;
        }
        visit({key, text, number});
    }
}

} // namespace

namespace {

std::uint32_t hashOf(std::string_view key) {
    return std::uint32_t(std::hash<std::string_view>()(key));
}

} // namespace

TakenKeys::TakenKeys(Entry::Kind kind, const std::vector<std::string> &builtinFoldedKeys)
    : m_what(kind == Entry::Kind::Emoticon ? "emoticon" : "acronym"), m_slots(1024) {
    for (const std::string &key : builtinFoldedKeys)
        if (slotFor(key, hashOf(key)).line < 0)
            add(key, hashOf(key), 0);
}

// Linear probing: starts at the hash's low bits and steps on, wrapping at the end, to the key's
// slot or the first free one. The mask works because the size is a power of two; with 1024 slots
// it is 1023, so hash 2050 starts at slot 2. The loop ends on a missing key because add keeps at
// least a quarter of the slots free.
TakenKeys::Slot &TakenKeys::slotFor(std::string_view key, std::uint32_t hash) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot &slot = m_slots[at];
        if (slot.line < 0 ||
            (slot.hash == hash && std::string_view(m_keys).substr(slot.at, slot.size) == key))
            return slot;
    }
}

// The key must not be in the table yet. Room is made first: with 1024 slots, 768 keys fit and the
// 769th doubles the table to 2048.
void TakenKeys::add(std::string_view key, std::uint32_t hash, int line) {
    if (4 * (m_used + 1) > 3 * m_slots.size()) {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.line < 0)
                continue;
            // The keys are already distinct, so the stored hash is enough to place them again and
            // no text is compared.
            std::size_t at = slot.hash & mask;
            while (m_slots[at].line >= 0)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }
    // The position is an offset, not a pointer, because m_keys may move as it grows. It has to be
    // read before the append.
    slotFor(key, hash) = {hash, line, std::uint32_t(m_keys.size()), std::uint32_t(key.size())};
    m_keys.append(key);
    ++m_used;
}

bool TakenKeys::take(std::string_view folded, std::string_view key, const std::string &path,
                     int line, Problems &problems) {
    const std::uint32_t hash = hashOf(folded);
    const Slot &slot = slotFor(folded, hash);
    if (slot.line < 0) {
        // add may replace m_slots, so slot must not be used after this call.
        add(folded, hash, line);
        return true;
    }
    const std::string earlier = slot.line == 0 ? std::string("a built-in ") + m_what
                                               : "already on line " + std::to_string(slot.line);
    problems.push_back(where(path, line) + "\"" + std::string(key) + "\" is " + earlier +
                       "; the line is skipped");
    return false;
}

UserTable parseUserTable(Entry::Kind kind, const std::string &path, std::string_view contents,
                         Problems &problems) {
    UserTable table{kind, path, {}, {}};
    // One more than the newlines, for a last line without one: an upper limit on the rows, so the
    // vectors do not grow while reading.
    const auto lineCount = std::size_t(std::count(contents.begin(), contents.end(), '\n')) + 1;
    table.rows.reserve(lineCount);
    table.lines.reserve(lineCount);
    visitRows(kind, path, contents, problems, appendingTo(table));
    return table;
}

void readUserRows(Entry::Kind kind, const std::string &path, Problems &problems,
                  const UserRowVisitor &visit) {
    const FileContents file = readUserFile(path, kLargestUserTable);
    switch (file.status) {
    case FileContents::Read:
        visitRows(kind, path, file.bytes, problems, visit);
        break;
    case FileContents::Missing:
        break;
    case FileContents::TooLarge:
        problems.push_back("zib: " + path + ": larger than " +
                           std::to_string(kLargestUserTable / (1024 * 1024)) +
                           " MiB; its rows are left out");
        break;
    case FileContents::Unreadable:
        problems.push_back("zib: " + path + ": cannot be read (" + file.error +
                           "); its rows are left out");
        break;
    }
}

UserTable readUserTable(Entry::Kind kind, const std::string &path, Problems &problems) {
    UserTable table{kind, path, {}, {}};
    readUserRows(kind, path, problems, appendingTo(table));
    return table;
}

Catalogs mergeCatalogs(const Catalogs &builtin, UserTable userEmoticons, UserTable userAcronyms,
                       Problems &problems, MergeDepth depth) {
    Catalogs merged;
    merged.emoticons = builtin.emoticons;
    merged.pictures = builtin.pictures;
    merged.acronyms = builtin.acronyms;
    merged.builtinEmoticonCount = builtin.emoticons.size();
    merged.builtinAcronymCount = builtin.acronyms.size();
    // The built-in rows' folded fields as they are; the user's keys folded once, here.
    merged.emoticonIndex.foldedKeys = builtin.emoticonIndex.foldedKeys;
    merged.acronymIndex.foldedKeys = builtin.acronymIndex.foldedKeys;
    // Fills in folded keys where the built-in index has fewer than there are rows, so that the two
    // match one to one before the user's rows are appended.
    for (auto [rows, index] : {std::pair(&builtin.emoticons, &merged.emoticonIndex),
                               std::pair(&builtin.acronyms, &merged.acronymIndex)})
        for (std::size_t row = index->foldedKeys.size(); row < rows->size(); ++row)
            index->foldedKeys.push_back(foldedName((*rows)[row].key));
    appendNewRows(userEmoticons, merged.emoticons, merged.emoticonIndex.foldedKeys, problems);
    appendNewRows(userAcronyms, merged.acronyms, merged.acronymIndex.foldedKeys, problems);
    // The folded keys were needed to find duplicates even at this depth; now they are dropped.
    if (depth == MergeDepth::Rows) {
        merged.emoticonIndex = {};
        merged.acronymIndex = {};
        return merged;
    }
    merged.emoticonIndex.foldedTexts = builtin.emoticonIndex.foldedTexts;
    merged.acronymIndex.foldedTexts = builtin.acronymIndex.foldedTexts;
    merged.pictureIndex = builtin.pictureIndex;
    merged.foldedPictureNames = builtin.foldedPictureNames;
    search::indexCatalogs(merged);
    if (depth == MergeDepth::Indexed)
        return merged;

    std::vector<std::u32string> keys;
    keys.reserve(merged.acronyms.size());
    for (const Entry &row : merged.acronyms)
        keys.push_back(meaningSortKey(row.copied));
    auto before = [&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; };
    std::vector<int> added(merged.acronyms.size() - merged.builtinAcronymCount);
    // With 3 built-in and 2 user rows, added starts as 3, 4. The stable sort keeps equal meanings
    // in row order.
    std::iota(added.begin(), added.end(), int(merged.builtinAcronymCount));
    std::stable_sort(added.begin(), added.end(), before);
    // The built-in order stands as it is; a user row goes after every row it does not
    // sort before.
    merged.meaningOrder.reserve(merged.acronyms.size());
    // On a tie std::merge takes from the first range, and it needs builtin.meaningOrder sorted by
    // these same keys. The indices in it stay valid because the built-in rows keep their places at
    // the front.
    std::merge(builtin.meaningOrder.begin(), builtin.meaningOrder.end(), added.begin(), added.end(),
               std::back_inserter(merged.meaningOrder), before);
    return merged;
}

} // namespace zib
