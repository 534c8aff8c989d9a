#pragma once

#include "catalogs/entry.h"
#include "userstate/userfiles.h"
#include "userstate/userrows.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zib {

// How many recent entries are kept.
inline constexpr std::size_t kRecentCount = 10;

// The recent entries once copied has been copied: it first, then the others newest first,
// no entry twice, at most kRecentCount.
std::vector<Entry> withRecentCopy(std::vector<Entry> recent, const Entry &copied);

// The favourites with entry pinned at the end, or unpinned when it was one.
std::vector<Entry> withFavoriteToggled(std::vector<Entry> favorites, const Entry &entry);

// What the search field lists while nothing is typed: the favourites in their order, then
// the recent entries that are not favourites.
std::vector<Entry> recalledEntries(const std::vector<Entry> &favorites,
                                   const std::vector<Entry> &recent);

// recalledEntries as the catalogs know them (recalledEntry, catalogs/searchresults.h), or
// else as the emoji tables do (an emoji's Spanish name and the emoji: emoji::recalledEmoji).
std::vector<Entry> recalledResults(const std::vector<Entry> &favorites,
                                   const std::vector<Entry> &recent, const Catalogs &catalogs);

// A list ZIB keeps in a file of its own, one "key TAB text" line an entry: the recent
// entries or the favourites. A recent entry's line carries a third field, the time it was
// copied (milliseconds since 1970, UTC), so that lists written by several ZIBs merge in
// time order. Blank lines, "#" comments and lines that cannot be read stay in the file.
// An entry read from the file holds its key and what it copies alone (recalledEntry finds
// the rest); entries are the same entry by those two (sameKeyAndCopied).
struct RecallList {
    std::vector<Entry> entries;
    // When each entry was copied, 0 where the file does not say; as many as entries.
    std::vector<long long> copiedAt;
    // A line of the file that is no entry, kept for the next write before entries[before]
    // (at the end when before is entries.size()).
    struct KeptLine {
        std::size_t before = 0;
        std::string text;
    };
    std::vector<KeptLine> keptLines;
    // The file could not be read at all and was ignored; it is set aside before a write.
    bool fileIgnored = false;
};

// The entries in contents, no entry twice. A line that cannot be read is skipped with a
// problem naming path and the line; contents with such lines and no entry at all (a broken
// or foreign file) give an empty list, fileIgnored, and one problem.
RecallList parseRecallList(const std::string &path, std::string_view contents, std::size_t limit,
                           Problems &problems);

// The same read from path; a missing file is an empty list and no problem.
RecallList readRecallList(const std::string &path, std::size_t limit, Problems &problems);

// The lines of list, its kept lines among them, each ended by a newline; the times of the
// entries that have one.
std::string recallListText(const RecallList &list);
// The "key TAB text" lines of entries, as the command line prints them.
std::string recallListText(const std::vector<Entry> &entries);

// A copy made at a time, in milliseconds since 1970.
struct TimedCopy {
    Entry entry;
    long long copiedAt = 0;
};
// The recent entries of list with copies (in the order they were made) added: newest first
// by the time each was copied (an entry with no time below those with one, in its order; of
// equal times the later copy first), no entry twice, at most limit; the kept lines go first.
RecallList withRecentCopies(RecallList list, const std::vector<TimedCopy> &copies,
                            std::size_t limit);

// A pin or an unpin, as the user asked for it.
struct FavoriteChange {
    Entry entry;
    bool pin = true;
};
// The favourites of list with the change made: a pin goes at the end where it is not pinned
// yet, an unpin takes the entry's line away; the other lines stay where they are.
RecallList withFavoriteChange(RecallList list, const FavoriteChange &change);

// What a write did that the user must see beyond the lines on stderr: the file it could not
// write and why, or a file that could not be read and was set aside.
struct WriteNotice {
    std::string file;
    int errorNumber = 0; // the write failed, for this errno value
    std::string aside;   // the name the unreadable file is kept under
};

// Replaces the file at path with what change makes of the list it holds now, under the
// file's lock (UserFileLock), so that ZIBs that share the file keep each other's changes. A
// file that cannot be read at all is first set aside (setAside), so nothing the user wrote
// is lost. True with the list written in written and the file's stamp taken under the lock; false
// with a problem when the file could not be written, and it then holds what it held. A
// failure or a file set aside also goes to notices, where given.
bool updateRecallList(const std::string &path, std::size_t limit,
                      const std::function<RecallList(RecallList)> &change, RecallList &written,
                      FileStamp &stamp, Problems &problems,
                      std::vector<WriteNotice> *notices = nullptr);

} // namespace zib
