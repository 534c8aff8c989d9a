#pragma once

#include "catalogs/entry.h"
#include "userstate/userrows.h"

#include <string>
#include <string_view>
#include <vector>

namespace zib {

// How many recent entries are kept.
inline constexpr std::size_t kRecentCount = 10;

// The recent entries once copied has been copied: it first, then the others newest first,
// no entry twice, at most kRecentCount.
std::vector<CatalogRow> withRecentCopy(std::vector<CatalogRow> recent, const CatalogRow &copied);

// The favourites with entry pinned at the end, or unpinned when it was one.
std::vector<CatalogRow> withFavoriteToggled(std::vector<CatalogRow> favorites,
                                            const CatalogRow &entry);

// What the search field lists while nothing is typed: the favourites in their order, then
// the recent entries that are not favourites.
std::vector<CatalogRow> recalledEntries(const std::vector<CatalogRow> &favorites,
                                        const std::vector<CatalogRow> &recent);

// recalledEntries as the catalogs know them (recalledEntry, catalogs/searchresults.h).
std::vector<Entry> recalledResults(const std::vector<CatalogRow> &favorites,
                                   const std::vector<CatalogRow> &recent, const Catalogs &catalogs);

// A list ZIB keeps in a file of its own, one "key TAB text" line an entry: the recent
// entries or the favourites.
struct RecallList {
    std::vector<CatalogRow> entries;
    // The file held something else and was ignored; it is kept aside before it is replaced.
    bool fileIgnored = false;
};

// The entries in contents, the first limit of them, no entry twice. Contents that are not
// such lines (a broken or foreign file) give an empty list, fileIgnored, and one problem.
RecallList parseRecallList(const std::string &path, std::string_view contents, std::size_t limit,
                           Problems &problems);

// The same read from path; a missing file is an empty list and no problem.
RecallList readRecallList(const std::string &path, std::size_t limit, Problems &problems);

// The lines of entries, each ended by a newline.
std::string recallListText(const std::vector<CatalogRow> &entries);

// Replaces the file at path with list's entries, atomically (see replaceUserFile). A file
// that was ignored is first renamed to path + ".broken" (and list no longer says it was
// ignored), so nothing the user wrote is lost.
// False with a problem when the file could not be written; it then holds what it held.
bool writeRecallList(const std::string &path, RecallList &list, Problems &problems);

} // namespace zib
