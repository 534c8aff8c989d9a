/*
 * Keeps the user's catalogs, recent entries and favourites in step with their files, using file
 * stamps to decide what to read again. Each of the two lists exists as last read or written, as
 * changes still unwritten, and as a shown list built from both, which showRecent or showFavorites
 * must rebuild after either part changes. Saving passes the pending changes to updateRecallList
 * and drops them only on success. Catalogs take another path: catalogReading captures shared,
 * constant tables, run reads and merges without touching the UserData, and adoptCatalogs installs
 * the result.
 */
#include "userstate/userdata.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace zib {

Catalogs readCatalogs(const std::optional<UserPaths> &paths, const Catalogs &builtin,
                      Problems &problems, MergeDepth depth, std::optional<Entry::Kind> only) {
    const auto read = [&](Entry::Kind kind) {
        // An empty table stands in for a file that is not wanted, so the merge below still gets
        // both tables. With only set to Acronym, the emoticon file is not read.
        if (!paths || (only && *only != kind))
            return UserTable{kind, {}, {}, {}};
        return readUserTable(
            kind, kind == Entry::Kind::Emoticon ? paths->emoticons() : paths->acronyms(), problems);
    };
    UserTable emoticons = read(Entry::Kind::Emoticon);
    UserTable acronyms = read(Entry::Kind::Acronym);
    return mergeCatalogs(builtin, std::move(emoticons), std::move(acronyms), problems, depth);
}

UserData::UserData(std::optional<UserPaths> paths, Catalogs builtin)
    : m_paths(std::move(paths)), m_builtin(std::make_shared<const Catalogs>(std::move(builtin))) {
    // No file is read yet. The tables start empty and are merged with the built-in catalogs at
    // once, because catalogs() dereferences the pointer and may be called before load().
    Problems none;
    m_catalogFiles.emoticons = std::make_shared<const UserTable>(
        UserTable{Entry::Kind::Emoticon, m_paths ? m_paths->emoticons() : "", {}, {}});
    m_catalogFiles.acronyms = std::make_shared<const UserTable>(
        UserTable{Entry::Kind::Acronym, m_paths ? m_paths->acronyms() : "", {}, {}});
    m_catalogFiles.catalogs = std::make_shared<const Catalogs>(
        mergeCatalogs(*m_builtin, *m_catalogFiles.emoticons, *m_catalogFiles.acronyms, none));
}

Problems UserData::load() {
    Problems problems;
    if (m_paths)
        for (const std::string &file :
             {m_paths->recent(), m_paths->favorites(), m_paths->settings()})
            for (const std::string &removed : removeAbandonedWrites(file))
                problems.push_back("zib: " + removed +
                                   " was left by a write that was cut short; it is removed");
    CatalogReading everything = catalogReading();
    // Makes run read both tables even where a file's stamp equals the one held.
    everything.m_onlyChanged = false;
    // A braced list is evaluated from left to right, so the messages come in the order catalogs,
    // recent entries, favourites.
    for (Problems more :
         {m_paths ? adoptCatalogs(everything.run()) : Problems(), readRecent(), readFavorites()})
        problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}

Problems UserData::reloadChanged(int &changed) {
    const bool rowsChanged = catalogFilesChanged();
    Problems problems = rowsChanged ? adoptCatalogs(catalogReading().run()) : Problems();
    Problems more = reloadChangedLists(changed);
    problems.insert(problems.end(), more.begin(), more.end());
    // Has to follow reloadChangedLists, which starts by setting changed to Nothing and would erase
    // this bit.
    if (rowsChanged)
        changed |= CatalogRows;
    return problems;
}

Problems UserData::reloadChangedLists(int &changed) {
    changed = Nothing;
    Problems problems;
    if (!m_paths)
        return problems;
    auto append = [&](Problems more, Changed what) {
        problems.insert(problems.end(), more.begin(), more.end());
        changed |= what;
    };
    // Any difference counts, not just a newer file. Saving also refreshes the stamp, so ZIB's own
    // write is not taken for a change from outside.
    if (stampOf(m_paths->recent()) != m_recentStamp)
        append(readRecent(), Recent);
    if (stampOf(m_paths->favorites()) != m_favoritesStamp)
        append(readFavorites(), Favorites);
    return problems;
}

bool UserData::catalogFilesChanged() const {
    return m_paths && (stampOf(m_paths->emoticons()) != m_catalogFiles.emoticonsStamp ||
                       stampOf(m_paths->acronyms()) != m_catalogFiles.acronymsStamp);
}

// Copies the paths, the stamps and shared pointers, not the tables themselves. The reading
// therefore stays valid if the UserData adopts other catalogs while it runs.
CatalogReading UserData::catalogReading() const {
    CatalogReading reading;
    reading.m_paths = m_paths;
    reading.m_builtin = m_builtin;
    reading.m_before = m_catalogFiles;
    return reading;
}

// A reference obtained from catalogs() may dangle after this call, since the old catalogs are
// freed with their last owner; sharedCatalogs() keeps them alive.
Problems UserData::adoptCatalogs(CatalogReading::Result read, CatalogFiles *replaced) {
    CatalogFiles before = std::exchange(m_catalogFiles, std::move(read.files));
    if (replaced)
        *replaced = std::move(before);
    return std::move(read.problems);
}

CatalogReading::Result CatalogReading::run() const {
    // Starts from the files held before, so a table that is not read again keeps its pointer and
    // stamp in the result.
    Result read{m_before, {}};
    if (!m_paths)
        return read;
    Problems &problems = read.problems;
    std::vector<std::string> reread;
    auto readIfChanged = [&](std::shared_ptr<const UserTable> &table, const std::string &path,
                             FileStamp &stamp) {
        // The stamp first: a change made while the file is read is seen at the next look.
        const FileStamp now = stampOf(path);
        if (m_onlyChanged && now == stamp)
            return;
        stamp = now;
        // Puts a new table behind the pointer instead of altering the old one, which the UserData
        // and other readings may still share.
        table = std::make_shared<const UserTable>(readUserTable(table->kind, path, problems));
        reread.push_back("zib: " + path + ":");
    };
    CatalogFiles &files = read.files;
    readIfChanged(files.emoticons, m_paths->emoticons(), files.emoticonsStamp);
    readIfChanged(files.acronyms, m_paths->acronyms(), files.acronymsStamp);
    read.changed = !reread.empty();
    if (!read.changed)
        return read;
    // The rows of a table read before were reported then.
    Problems merging;
    // Both tables are merged even if only one was read again, as the catalogs are built anew from
    // the built-in ones. Messages about the unchanged table come up again too, hence the separate
    // list and the filter below.
    files.catalogs = std::make_shared<const Catalogs>(
        mergeCatalogs(*m_builtin, *files.emoticons, *files.acronyms, merging));
    for (std::string &problem : merging) {
        const bool fromReread = std::any_of(reread.begin(), reread.end(), [&](const auto &prefix) {
            // True only when the problem begins with the prefix. The colon that ends the prefix
            // keeps a path from matching a longer one that starts with the same characters.
            return problem.rfind(prefix, 0) == 0;
        });
        if (fromReread)
            problems.push_back(std::move(problem));
    }
    return read;
}

bool UserData::isFavorite(const Entry &entry) const {
    // This is the shown list, so a pin or unpin still waiting to be written already counts.
    const auto &pinned = favorites();
    return std::any_of(pinned.begin(), pinned.end(),
                       [&entry](const Entry &held) { return sameKeyAndCopied(held, entry); });
}

void UserData::recordCopy(const Entry &entry) {
    using namespace std::chrono;
    recordCopy(entry, duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void UserData::recordCopy(const Entry &entry, long long copiedAt) {
    if (!m_paths) {
        m_recent = withRecentCopies(std::move(m_recent), {{entry, copiedAt}}, kRecentCount);
        showRecent();
        return;
    }
    // Only the latest copy of an entry, and only as many as the list keeps, can matter.
    auto &copies = m_unsavedCopies;
    // Removing the earlier copy before appending keeps the list in the order the copies were
    // recorded, with the oldest at the front.
    copies.erase(
        std::remove_if(copies.begin(), copies.end(),
                       [&](const TimedCopy &copy) { return sameKeyAndCopied(copy.entry, entry); }),
        copies.end());
    copies.push_back({entry, copiedAt});
    // Each call adds at most one copy, so the list never exceeds the limit by more than one, and
    // dropping the front one is enough.
    if (copies.size() > kRecentCount)
        copies.erase(copies.begin());
    showRecent();
}

Problems UserData::saveRecent() {
    // A pin that could not be written goes with the next write of either list.
    Problems problems = m_unsavedFavorites.empty() ? Problems() : writeFavorites();
    // Without paths nothing stays pending: recordCopy returns before queueing and toggleFavorite
    // clears its queue. That is what makes dereferencing m_paths valid here and in writeFavorites.
    if (m_unsavedCopies.empty())
        return problems;
    const std::vector<TimedCopy> copies = m_unsavedCopies;
    const auto addCopies = [&copies](RecallList list) {
        return withRecentCopies(std::move(list), copies, kRecentCount);
    };
    m_lastWriteFailed = !updateRecallList(m_paths->recent(), kRecentCount, addCopies, m_recent,
                                          m_recentStamp, problems, &m_notices);
    if (!m_lastWriteFailed)
        m_unsavedCopies.clear();
    showRecent();
    return problems;
}

Problems UserData::toggleFavorite(const Entry &entry) {
    // The direction is settled now, from the shown list. If a pin failed to be written, a second
    // toggle sees the entry as pinned and queues an unpin after it; replayed in order, the two
    // leave it unpinned.
    m_unsavedFavorites.push_back({entry, !isFavorite(entry)});
    if (!m_paths) {
        m_favorites = withFavoriteChange(std::move(m_favorites), m_unsavedFavorites.back());
        m_unsavedFavorites.clear();
        showFavorites();
        return {};
    }
    return writeFavorites();
}

Problems UserData::writeFavorites() {
    Problems problems;
    const std::vector<FavoriteChange> changes = m_unsavedFavorites;
    const auto makeChanges = [&changes](RecallList list) {
        // Applied oldest first, since a later change to an entry was chosen on top of the earlier
        // ones.
        for (const FavoriteChange &change : changes)
            list = withFavoriteChange(std::move(list), change);
        return list;
    };
    // SIZE_MAX means the favourites have no practical limit, unlike the recent entries.
    m_lastWriteFailed = !updateRecallList(m_paths->favorites(), SIZE_MAX, makeChanges, m_favorites,
                                          m_favoritesStamp, problems, &m_notices);
    if (!m_lastWriteFailed)
        m_unsavedFavorites.clear();
    showFavorites();
    return problems;
}

void UserData::showRecent() {
    // Works on a copy of m_recent, which stays as the file had it. Pending copies can push older
    // entries out of the shown list without removing them from m_recent.
    m_recentShown = withRecentCopies(m_recent, m_unsavedCopies, kRecentCount);
}

void UserData::showFavorites() {
    m_favoritesShown = m_favorites;
    for (const FavoriteChange &change : m_unsavedFavorites)
        m_favoritesShown = withFavoriteChange(std::move(m_favoritesShown), change);
}

Problems UserData::readRecent() {
    Problems problems;
    if (m_paths) {
        // The stamp is taken before the read: if the file changes in between, the held stamp is
        // out of date and reloadChangedLists reads the file again. The other order could miss that
        // change.
        m_recentStamp = stampOf(m_paths->recent());
        m_recent = readRecallList(m_paths->recent(), kRecentCount, problems);
    }
    showRecent();
    return problems;
}

Problems UserData::readFavorites() {
    Problems problems;
    if (m_paths) {
        m_favoritesStamp = stampOf(m_paths->favorites());
        m_favorites = readRecallList(m_paths->favorites(), SIZE_MAX, problems);
    }
    // Rebuilds the shown list even after a fresh read, so that unwritten pins and unpins stay
    // visible on top of what the file now holds.
    showFavorites();
    return problems;
}

} // namespace zib
