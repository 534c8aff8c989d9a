#include "cli/console.h"

#include "catalogs/emoji.h"
#include "catalogs/emojisearch.h"
#include "catalogs/search.h"
#include "cli/usercopy.h"
#include "text/utf8text.h"
#include "userstate/settings.h"
#include "userstate/userdata.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <sys/stat.h>

namespace zib::cli {

namespace {

constexpr int kUsageError = 2;

// False when the bytes could not all be written (a full disk, a closed output); errno says why.
bool put(std::FILE *to, std::string_view utf8, const LocaleEncoding &encoding) {
    const std::string bytes = encoding.fromUtf8(utf8);
    errno = 0;
    return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size() && std::fflush(to) == 0;
}

// The command's answer on out; one that cannot be written is told in one line on err and
// fails the command.
int answer(std::FILE *out, std::FILE *err, std::string_view utf8, const LocaleEncoding &encoding,
           int status) {
    errno = 0;
    const std::string bytes = encoding.fromUtf8(utf8);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    return flushed(out, err, status, encoding);
}

std::string lines(const std::vector<Entry> &rows) {
    std::string out;
    for (const Entry &row : rows) {
        out += line(row);
        out += '\n';
    }
    return out;
}

void tell(std::FILE *err, const Problems &problems, const LocaleEncoding &encoding) {
    for (const std::string &problem : problems)
        put(err, problem + "\n", encoding);
}

// The catalogs with the user's rows merged as deep as depth (of one catalog's file alone with
// only), the problems of the files read told on err.
Catalogs userCatalogs(const std::optional<UserPaths> &paths, std::FILE *err,
                      const LocaleEncoding &encoding, MergeDepth depth,
                      std::optional<Entry::Kind> only = std::nullopt) {
    Problems problems;
    Catalogs catalogs = readCatalogs(paths, search::builtinCatalogs(), problems, depth, only);
    tell(err, problems, encoding);
    return catalogs;
}

// The file of the user's rows of catalog.
std::string userFileOf(Entry::Kind catalog, const UserPaths &paths) {
    return catalog == Entry::Kind::Emoticon ? paths.emoticons() : paths.acronyms();
}

// Each user row of catalog that the catalogs take (no key taken before it) with its folded
// key, read from its file with its problems and those of the keys taken (told after the
// file's own).
template <typename Visit>
void forEachTakenRow(Entry::Kind catalog, const UserPaths &paths, Problems &problems,
                     Problems &keysTaken, Visit visit) {
    const std::string path = userFileOf(catalog, paths);
    const CatalogIndex &builtin = catalog == Entry::Kind::Emoticon
                                      ? search::builtinCatalogs().emoticonIndex
                                      : search::builtinCatalogs().acronymIndex;
    TakenKeys taken(catalog, builtin.foldedKeys);
    std::string foldedKey;
    readUserRows(catalog, path, problems, [&](const UserRow &row) {
        foldedKey.clear();
        appendFolded(foldedKey, row.key);
        if (taken.take(foldedKey, row.key, path, row.line, keysTaken))
            visit(row, std::string_view(foldedKey));
    });
}

void appendLine(std::string &out, std::string_view key, std::string_view text) {
    out.append(key).append(1, '\t').append(text).append(1, '\n');
}

// A catalog's lines, the built-in rows then the user's, written as the user's file is read.
std::string catalogLines(Entry::Kind catalog, const std::optional<UserPaths> &paths, std::FILE *err,
                         const LocaleEncoding &encoding) {
    std::string out = lines(search::entries(catalog));
    if (!paths || catalog == Entry::Kind::Picture) // the pictures have no user rows
        return out;
    // Room for the whole file at once: its rows are its lines, a little trimmed.
    if (struct stat file{}; stat(userFileOf(catalog, *paths).c_str(), &file) == 0)
        out.reserve(out.size() + std::size_t(file.st_size) + 1);
    Problems problems, keysTaken;
    forEachTakenRow(
        catalog, *paths, problems, keysTaken,
        [&](const UserRow &row, std::string_view) { appendLine(out, row.key, row.text); });
    problems.insert(problems.end(), keysTaken.begin(), keysTaken.end());
    tell(err, problems, encoding);
    return out;
}

// --lookup's lines: every row ranked as it is met (search::RowSearch), the built-in rows
// and the user's in the window's order, only the lines of those found kept.
std::string lookupLines(std::string_view query, const std::optional<UserPaths> &paths,
                        std::FILE *err, const LocaleEncoding &encoding) {
    search::Scope scope;
    scope.emoji = true; // after the emoticons and acronyms, as --list emoji prints them
    search::RowSearch search(query, scope);
    std::unordered_map<std::size_t, std::string> foundLines; // by the row's place in the search
    std::size_t added = 0;
    const Catalogs &builtin = search::builtinCatalogs();
    Problems problems, keysTaken;
    std::string foldedText;
    for (const Entry::Kind catalog : {Entry::Kind::Emoticon, Entry::Kind::Acronym}) {
        const bool isAcronym = catalog == Entry::Kind::Acronym;
        const CatalogIndex &index = isAcronym ? builtin.acronymIndex : builtin.emoticonIndex;
        const std::vector<Entry> &rows = search::entries(catalog);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::optional<std::string_view> text =
                isAcronym ? std::optional<std::string_view>(index.foldedTexts[row]) : std::nullopt;
            if (search.add(index.foldedKeys[row], text, isAcronym))
                foundLines.emplace(added, line(rows[row]));
            ++added;
        }
        if (!paths)
            continue;
        forEachTakenRow(catalog, *paths, problems, keysTaken,
                        [&](const UserRow &row, std::string_view foldedKey) {
                            foldedText.clear();
                            if (isAcronym)
                                appendFolded(foldedText, row.text);
                            if (search.add(foldedKey,
                                           isAcronym ? std::optional<std::string_view>(foldedText)
                                                     : std::nullopt,
                                           isAcronym)) {
                                std::string found;
                                appendLine(found, row.key, row.text);
                                found.pop_back();
                                foundLines.emplace(added, std::move(found));
                            }
                            ++added;
                        });
    }
    problems.insert(problems.end(), keysTaken.begin(), keysTaken.end());
    tell(err, problems, encoding);
    std::string out;
    for (const search::RowSearch::Kept &kept : search.finish()) {
        out += kept.isEmoji ? line(emoji::foundEntry(int(kept.row))) : foundLines.at(kept.row);
        out += '\n';
    }
    return out;
}

// The emoticon or picture whose code text is: copyText gives a view of the entry's own
// string, and two rows may share a code with different emoji (":-*").
const Entry *codeEntryCopying(std::string_view text, const Catalogs &catalogs) {
    for (const std::vector<Entry> *rows : {&catalogs.emoticons, &catalogs.pictures})
        for (const Entry &entry : *rows)
            if (entry.copied.data() == text.data())
                return &entry;
    return nullptr;
}

// The choice of "Copiar como" the window keeps in the user's settings.
// What the window keeps for a copy; the defaults without a home.
struct KeptChoices {
    CopyAs copyAs = CopyAs::Code;
    emoji::Tone skinTone = emoji::Tone::None;
};

// The choices in the settings, each unreadable line, or the file that cannot be read, told once.
KeptChoices keptChoices(const std::optional<UserPaths> &paths, std::FILE *err,
                        const LocaleEncoding &encoding) {
    if (!paths)
        return {};
    Problems problems;
    const settings::Settings kept(paths->settings());
    const KeptChoices choices{kept.copyAs(&problems), kept.skinTone(&problems)};
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    tell(err, problems, encoding);
    return choices;
}

// Every emoji in CLDR's order, by its Spanish name.
std::string emojiLines() {
    std::string out;
    for (int n = 0; n < emoji::count(); ++n)
        out.append(emoji::line(emoji::at(n))).append("\n");
    return out;
}

std::string recallLines(const std::string &kind, const std::optional<UserPaths> &paths,
                        std::FILE *err, const LocaleEncoding &encoding) {
    if (!paths)
        return {};
    Problems problems;
    const RecallList list = kind == "recent"
                                ? readRecallList(paths->recent(), kRecentCount, problems)
                                : readRecallList(paths->favorites(), SIZE_MAX, problems);
    tell(err, problems, encoding);
    return recallListText(list.entries);
}

} // namespace

int flushed(std::FILE *out, std::FILE *err, int status, const LocaleEncoding &encoding) {
    if (std::fflush(out) == 0 && !std::ferror(out))
        return status;
    const int error = errno;
    complain(err,
             error != 0 ? std::string("cannot write the output: ") + std::strerror(error)
                        : std::string("cannot write the output"),
             encoding);
    return EXIT_FAILURE;
}

void complain(std::FILE *err, std::string_view message, const LocaleEncoding &encoding) {
    put(err, "zib: " + std::string(message) + "\n", encoding);
}

std::optional<int> runWithoutDisplay(const Command &command, std::FILE *out, std::FILE *err,
                                     const LocaleEncoding &encoding,
                                     const std::optional<UserPaths> &paths,
                                     std::string &textToCopy) {
    switch (command.kind) {
    case Command::Invalid:
        // A usage error, whether or not it could be told.
        put(err, "zib: " + command.error + "\n" + std::string(usageText()), encoding);
        return kUsageError;
    case Command::Help:
        return answer(out, err, usageText(), encoding, EXIT_SUCCESS);
    case Command::Version:
        return answer(out, err, versionText(), encoding, EXIT_SUCCESS);
    case Command::Lookup: {
        const std::string found = lookupLines(command.value, paths, err, encoding);
        return found.empty() ? EXIT_FAILURE : answer(out, err, found, encoding, EXIT_SUCCESS);
    }
    case Command::List: {
        if (const auto catalog = search::catalogNamed(command.value))
            return answer(out, err, catalogLines(*catalog, paths, err, encoding), encoding,
                          EXIT_SUCCESS);
        if (command.value == "emoji")
            return answer(out, err, emojiLines(), encoding, EXIT_SUCCESS);
        return answer(out, err, recallLines(command.value, paths, err, encoding), encoding,
                      EXIT_SUCCESS);
    }
    case Command::Copy: {
        // No user row changes what a built-in key copies: those need no user file read, and
        // a user's key reads the files only as far as its row. The emoji's names come after
        // every catalog row, so that no key changes what it copied. A key found tells nothing
        // of the files; one that nothing copies reads them whole and tells their faulty lines,
        // since one of them may be the row meant.
        std::optional<Catalogs> withUserRows;
        const auto merged = [&] {
            withUserRows = userCatalogs(paths, err, encoding, MergeDepth::Indexed);
            return search::copyText(command.value, *withUserRows);
        };
        const Catalogs *searched = &search::builtinCatalogs();
        auto text = search::copyText(command.value);
        if (!text && paths) {
            UserCopy fromUser = copyFromUserRows(command.value, *paths);
            if (fromUser.outcome == UserCopy::Found) {
                // A user's row is copied as it is: no code of the user's has an emoji.
                textToCopy = std::move(fromUser.text);
                return std::nullopt;
            }
            if (fromUser.outcome == UserCopy::Undecided) {
                text = merged();
                searched = &*withUserRows;
            }
        }
        if (text) {
            const Entry *code = codeEntryCopying(*text, *searched);
            if (!code) {
                textToCopy = std::string(*text);
                return std::nullopt;
            }
            const KeptChoices kept = keptChoices(paths, err, encoding);
            textToCopy =
                emoji::copiedAs(*code, command.copyAs.value_or(kept.copyAs), kept.skinTone);
            return std::nullopt;
        }
        if (const auto emojiText = emoji::copyText(command.value)) {
            textToCopy = emoji::copiedAs(emoji::entryOf(*emoji::indexOf(*emojiText)), CopyAs::Emoji,
                                         keptChoices(paths, err, encoding).skinTone);
            return std::nullopt;
        }
        if (!withUserRows)
            merged();
        complain(err, "no emoticon, picture, acronym, meaning or emoji is " + quoted(command.value),
                 encoding);
        return EXIT_FAILURE;
    }
    case Command::Doctor:
    case Command::Window:
    case Command::Show:
    case Command::Toggle:
    case Command::Hidden:
        break;
    }
    return std::nullopt;
}

} // namespace zib::cli
