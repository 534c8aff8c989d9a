/*
 * Reads lists of entries from text files, changes them and writes them back with the lines that
 * are no entries. parseRecallList turns text into entries, their times and the kept lines with
 * their places; recallListText is the way back. updateRecallList joins the two under a lock: read,
 * change through the caller's function, replace, stamp. withRecentCopies and withFavoriteChange do
 * the work of such a change, taking a list and returning the new one. Times match entries by
 * index, and a missing time counts as 0.
 */
#include "userstate/recall.h"

#include "catalogs/emoji.h"
#include "catalogs/searchresults.h"
#include "text/utf8text.h"
#include "userstate/userfiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace zib {

namespace {

// A thousand entries of the longest lines: no list of ZIB's own grows that large.
constexpr std::size_t kLargestRecallFile = 1024 * 1024;

// How long a write waits for another ZIB to finish its own.
constexpr std::chrono::milliseconds kLockWait{2000};

// Why line is no entry, or nothing when it is one; a third field is the time it was copied.
std::string unreadableEntry(std::string_view line, Entry &entry, long long &copiedAt) {
    // The order matters: the length bounds the work of the later checks, and the line is known to
    // be UTF-8 before it is decoded below.
    if (line.size() > kLongestUserLine)
        return "longer than " + std::to_string(kLongestUserLine) + " bytes";
    if (!isValidUtf8(line))
        return "not UTF-8";
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return "not a line of a key, a tab and a text";
    const std::size_t second = line.find('\t', tab + 1);
    if (second != std::string_view::npos && line.find('\t', second + 1) != std::string_view::npos)
        return "not a line of a key, a tab and a text";
    entry.key = std::string(line.substr(0, tab));
    // With no second tab, second is npos and the length is huge, which substr cuts to the end of
    // the line. For "k", tab, "abc", tab, "12" the tabs are at 1 and 5, so the length is 3 and the
    // text "abc".
    entry.copied = std::string(line.substr(tab + 1, second - tab - 1));
    if (entry.key.empty() || entry.copied.empty())
        return "an empty key or text";
    // Bars the C0 controls, DEL and the C1 range; tabs pass because the checks above have limited
    // them to separators.
    for (const char32_t c : decodeUtf8(line))
        if (c != '\t' && (c < 0x20 || (c >= 0x7F && c <= 0x9F)))
            return "a control character";
    copiedAt = 0;
    if (second != std::string_view::npos) {
        const std::string_view time = line.substr(second + 1);
        // Eighteen digits stay below 10^18, which a long long holds, so the sum below cannot
        // overflow.
        if (time.empty() || time.size() > 18 ||
            time.find_first_not_of("0123456789") != std::string_view::npos)
            return "a third field that is no time";
        for (const char digit : time)
            copiedAt = copiedAt * 10 + (digit - '0');
    }
    return {};
}

// Strips spaces and tabs at both ends; a text of nothing else gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The place of entry in entries, by its key and what it copies, or their end.
std::vector<Entry>::const_iterator placeOf(const std::vector<Entry> &entries, const Entry &entry) {
    return std::find_if(entries.begin(), entries.end(),
                        [&entry](const Entry &held) { return sameKeyAndCopied(held, entry); });
}

bool holds(const std::vector<Entry> &entries, const Entry &entry) {
    return placeOf(entries, entry) != entries.end();
}

} // namespace

// Removing the equal entry before inserting makes a repeated copy move to the front instead of
// appearing twice, and the oldest fall off the end beyond kRecentCount.
std::vector<Entry> withRecentCopy(std::vector<Entry> recent, const Entry &copied) {
    recent.erase(
        std::remove_if(recent.begin(), recent.end(),
                       [&copied](const Entry &held) { return sameKeyAndCopied(held, copied); }),
        recent.end());
    recent.insert(recent.begin(), copied);
    if (recent.size() > kRecentCount)
        recent.resize(kRecentCount);
    return recent;
}

std::vector<Entry> withFavoriteToggled(std::vector<Entry> favorites, const Entry &entry) {
    const auto found = placeOf(favorites, entry);
    if (found != favorites.end())
        favorites.erase(found);
    else
        favorites.push_back(entry);
    return favorites;
}

// Favorites come first in their own order, then the recent entries that are not among them.
std::vector<Entry> recalledEntries(const std::vector<Entry> &favorites,
                                   const std::vector<Entry> &recent) {
    std::vector<Entry> entries = favorites;
    for (const Entry &entry : recent)
        if (!holds(favorites, entry))
            entries.push_back(entry);
    return entries;
}

RecallList parseRecallList(const std::string &path, std::string_view contents, std::size_t limit,
                           Problems &problems) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (contents.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        contents.remove_prefix(kByteOrderMark.size());
    RecallList list;
    Problems skipped;
    std::string firstReason;
    int number = 0;
    while (!contents.empty()) {
        std::string_view line = takeLine(contents);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Serves only to spot blank lines and comments. The untrimmed line is what gets parsed, so
        // spaces around a key or text remain part of it.
        const std::string_view content = trimmed(line);
        Entry entry;
        long long copiedAt = 0;
        std::string problem;
        if (!content.empty() && content.front() != '#') {
            problem = unreadableEntry(line, entry, copiedAt);
            if (problem.empty()) {
                // The first of two equal entries stays. Duplicates and entries past the limit are
                // dropped without a problem and are not kept lines either, so the next write
                // leaves them out.
                if (list.entries.size() < limit && !holds(list.entries, entry)) {
                    list.entries.push_back(std::move(entry));
                    list.copiedAt.push_back(copiedAt);
                }
                continue;
            }
            const std::string where = "zib: " + path + ":" + std::to_string(number) + ": ";
            if (firstReason.empty())
                firstReason = where + problem;
            skipped.push_back(where + problem + "; the line is skipped");
        }
        // Stores how many entries precede the line: a comment between the first and second entry
        // gets 1. Unreadable lines are kept too, so a rewrite does not delete them.
        list.keptLines.push_back({list.entries.size(), std::string(line)});
    }
    // Not one readable entry but at least one bad line: probably no list at all, so one problem
    // stands for the whole file. A file of only comments and blanks has no firstReason and passes
    // as an empty list.
    if (list.entries.empty() && !firstReason.empty()) {
        problems.push_back(firstReason + "; the file is ignored");
        return RecallList{{}, {}, {}, true};
    }
    problems.insert(problems.end(), skipped.begin(), skipped.end());
    return list;
}

RecallList readRecallList(const std::string &path, std::size_t limit, Problems &problems) {
    const FileContents file = readUserFile(path, kLargestRecallFile);
    switch (file.status) {
    case FileContents::Read:
        return parseRecallList(path, file.bytes, limit, problems);
    // A missing file is an ordinary empty list, with no problem told.
    case FileContents::Missing:
        return {};
    case FileContents::TooLarge:
        problems.push_back("zib: " + path + ": larger than any list of ZIB's; the file is ignored");
        break;
    case FileContents::Unreadable:
        problems.push_back("zib: " + path + ": cannot be read (" + file.error +
                           "); the file is ignored");
        break;
    }
    return RecallList{{}, {}, {}, true};
}

std::string recallListText(const RecallList &list) {
    std::string text;
    auto kept = list.keptLines.begin();
    // Runs one step past the last entry to write the lines that follow it. With entries A and B
    // and a comment at 1, step 0 writes A, step 1 the comment and B, and step 2 only leftovers.
    // The kept lines must be in ascending order of before, as one iterator walks them.
    for (std::size_t i = 0; i <= list.entries.size(); ++i) {
        for (; kept != list.keptLines.end() && kept->before <= i; ++kept)
            text += kept->text + '\n';
        if (i == list.entries.size())
            break;
        text += line(list.entries[i]);
        // A time of 0 means unknown and is left out, so such an entry stays a line of two fields.
        if (i < list.copiedAt.size() && list.copiedAt[i] > 0)
            text += '\t' + std::to_string(list.copiedAt[i]);
        text += '\n';
    }
    return text;
}

std::string recallListText(const std::vector<Entry> &entries) {
    std::string text;
    for (const Entry &entry : entries)
        text += line(entry) + '\n';
    return text;
}

// Merges by time. Copies X at 5 and Y at 7, oldest first, with a list of X at 6 and Z at 0, line
// up as Y7, X5, X6, Z0; X keeps its later time, giving Y7, X6, Z0, and a limit of 2 drops Z.
RecallList withRecentCopies(RecallList list, const std::vector<TimedCopy> &copies,
                            std::size_t limit) {
    // The copies newest first, then the list's: in that order where their times are equal.
    std::vector<TimedCopy> all(copies.rbegin(), copies.rend());
    for (std::size_t i = 0; i < list.entries.size(); ++i)
        all.push_back({list.entries[i], i < list.copiedAt.size() ? list.copiedAt[i] : 0});
    std::vector<TimedCopy> distinct;
    for (const TimedCopy &copy : all) {
        const auto same = std::find_if(distinct.begin(), distinct.end(), [&](const TimedCopy &d) {
            return sameKeyAndCopied(d.entry, copy.entry);
        });
        if (same == distinct.end())
            distinct.push_back(copy);
        else
            same->copiedAt = std::max(same->copiedAt, copy.copiedAt);
    }
    // The sort has to be stable, or entries of equal time, such as those with 0, would lose the
    // order built above.
    std::stable_sort(distinct.begin(), distinct.end(), [](const TimedCopy &a, const TimedCopy &b) {
        return a.copiedAt > b.copiedAt;
    });
    if (distinct.size() > limit)
        distinct.resize(limit);
    list.entries.clear();
    list.copiedAt.clear();
    for (TimedCopy &copy : distinct) {
        list.entries.push_back(std::move(copy.entry));
        list.copiedAt.push_back(copy.copiedAt);
    }
    // The entries have been reordered, so the old places mean nothing; the kept lines all move to
    // the top, in their own order.
    for (RecallList::KeptLine &kept : list.keptLines)
        kept.before = 0;
    return list;
}

// Asks for a state rather than a flip: pinning what is pinned, or unpinning what is absent, leaves
// the entries alone. A change thus gives the right result on a list that another ZIB has altered
// meanwhile.
RecallList withFavoriteChange(RecallList list, const FavoriteChange &change) {
    // Gives every entry a time, so that erasing by the same index below stays in range.
    list.copiedAt.resize(list.entries.size());
    const auto found = placeOf(list.entries, change.entry);
    if (change.pin && found == list.entries.end()) {
        list.entries.push_back(change.entry);
        list.copiedAt.push_back(0);
    } else if (!change.pin && found != list.entries.end()) {
        // Taken before the erase, which invalidates found.
        const std::size_t place = std::size_t(found - list.entries.begin());
        list.entries.erase(found);
        list.copiedAt.erase(list.copiedAt.begin() + std::ptrdiff_t(place));
        // Lines below the removed entry move up by one: with place 1, a line at 2 goes to 1, while
        // a line at 1 stood above the entry and stays.
        for (RecallList::KeptLine &kept : list.keptLines)
            if (kept.before > place)
                --kept.before;
    }
    return list;
}

std::vector<Entry> recalledResults(const std::vector<Entry> &favorites,
                                   const std::vector<Entry> &recent, const Catalogs &catalogs) {
    std::vector<Entry> results;
    for (const Entry &entry : recalledEntries(favorites, recent)) {
        Entry found = recalledEntry(entry, catalogs);
        // A negative row means that the catalogs gave no place for the entry, so the emoji are
        // tried; failing that too, the entry stays in the results as it was recalled.
        if (found.row < 0)
            found = emoji::recalledEmoji(entry).value_or(std::move(found));
        results.push_back(std::move(found));
    }
    return results;
}

// Returns true only after the file is replaced; written and stamp are left untouched on failure.
// notices may be null.
bool updateRecallList(const std::string &path, std::size_t limit,
                      const std::function<RecallList(RecallList)> &change, RecallList &written,
                      FileStamp &stamp, Problems &problems, std::vector<WriteNotice> *notices) {
    const auto notice = [notices, &path](int errorNumber, std::string aside) {
        if (notices)
            notices->push_back({path, errorNumber, std::move(aside)});
    };
    std::string error;
    // Held until the function returns, so no other ZIB that takes this lock can write between the
    // read and the replacement and have its change lost.
    const UserFileLock lock(path, kLockWait, error);
    if (!lock.locked()) {
        problems.push_back("zib: " + error + "; " + path + " is not written");
        notice(lock.errorNumber(), {});
        return false;
    }
    // What the file holds now; its lines' problems were told when it was read before.
    Problems known;
    RecallList current = readRecallList(path, limit, known);
    if (current.fileIgnored) {
        const std::string aside = setAside(path, error);
        // Saved at once, since stampOf may change errno before the notice is made.
        const int failure = errno;
        // Without a copy set aside, going on would overwrite contents that could not be read. If
        // the file has vanished meanwhile there is nothing to lose, and the change starts from an
        // empty list.
        if (aside.empty() && stampOf(path).exists) {
            problems.push_back("zib: " + path + " cannot be set aside (" + error +
                               "); it is left as it is");
            notice(failure, {});
            return false;
        }
        if (!aside.empty()) {
            problems.push_back("zib: " + path + " is kept as " + aside);
            notice(0, aside);
        }
        current = {};
    }
    RecallList changed = change(std::move(current));
    if (!replaceUserFile(path, recallListText(changed), error)) {
        const int failure = errno;
        problems.push_back("zib: " + error);
        notice(failure, {});
        return false;
    }
    // Read while the lock is still held, so the stamp belongs to the contents just written and not
    // to another ZIB's later write.
    stamp = stampOf(path);
    written = std::move(changed);
    return true;
}

} // namespace zib
