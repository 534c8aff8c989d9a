#pragma once

#include "userstate/recall.h"
#include "userstate/userpaths.h"
#include "userstate/userrows.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zib {

// The built-in catalogs with the user's own rows read from their files (none without paths),
// merged as deep as depth; with only, the file of that catalog alone is read.
Catalogs readCatalogs(const std::optional<UserPaths> &paths, const Catalogs &builtin,
                      Problems &problems, MergeDepth depth = MergeDepth::Whole,
                      std::optional<Entry::Kind> only = std::nullopt);

// The user's tables and the catalogs merged from them, as a read left them. Shared and never
// changed once made, so that a read on another thread starts from them without a copy.
struct CatalogFiles {
    std::shared_ptr<const UserTable> emoticons, acronyms;
    FileStamp emoticonsStamp, acronymsStamp;
    std::shared_ptr<const Catalogs> catalogs;
};

// A read of the user's tables again, made from what a UserData holds and run on any thread:
// it touches nothing of the UserData's, and its result goes back to adoptCatalogs.
class CatalogReading {
public:
    struct Result {
        CatalogFiles files;
        Problems problems;    // of the files read
        bool changed = false; // a file was read again: files holds new catalogs
    };
    // Reads the tables whose files changed since they were read (every one unless
    // onlyChanged) and merges them whole.
    Result run() const;

private:
    friend class UserData;
    std::optional<UserPaths> m_paths;
    std::shared_ptr<const Catalogs> m_builtin;
    CatalogFiles m_before;
    bool m_onlyChanged = true;
};

// Everything ZIB keeps of the user's: the catalogs with the user's own rows, the recent
// entries and the favourites, read from their files and written back when they change.
// Without paths (no home folder known) it holds the built-in catalogs and remembers nothing
// between runs. Each call returns the messages for the user it gave rise to.
class UserData {
public:
    UserData(std::optional<UserPaths> paths, Catalogs builtin);

    // Reads every file.
    Problems load();

    // What reloadChanged found changed.
    enum Changed { Nothing = 0, CatalogRows = 1, Recent = 2, Favorites = 4 };
    // Reads again the files that changed on the disk since they were read or written.
    Problems reloadChanged(int &changed);
    // The same for the recent entries and favourites alone (Recent, Favorites).
    Problems reloadChangedLists(int &changed);
    // The user's tables changed on the disk since they were read; catalogReading reads them
    // again, and adoptCatalogs takes what it read.
    bool catalogFilesChanged() const;
    CatalogReading catalogReading() const;
    // Gives what it replaces to replaced, where given, for the caller to free.
    Problems adoptCatalogs(CatalogReading::Result read, CatalogFiles *replaced = nullptr);

    const Catalogs &catalogs() const { return *m_catalogFiles.catalogs; }
    std::shared_ptr<const Catalogs> sharedCatalogs() const { return m_catalogFiles.catalogs; }
    const std::vector<Entry> &recent() const { return m_recentShown.entries; }
    const std::vector<Entry> &favorites() const { return m_favoritesShown.entries; }
    bool isFavorite(const Entry &entry) const;
    const std::optional<UserPaths> &paths() const { return m_paths; }

    // Puts entry first among the recent entries, copied now or at copiedAt (milliseconds
    // since 1970); saveRecent() writes them.
    void recordCopy(const Entry &entry);
    void recordCopy(const Entry &entry, long long copiedAt);
    // Merges the copies recorded since the last write into the recent file as it is now
    // (another ZIB may have written it meanwhile) and writes it. Copies that could not be
    // written are kept for the next time.
    Problems saveRecent();
    // Pins entry, or unpins it when it is pinned, in the favourites file as it is now, and
    // writes it. A change that could not be written is kept and made again at the next one.
    Problems toggleFavorite(const Entry &entry);

    // The writes that failed and the files set aside since the last call, oldest first.
    std::vector<WriteNotice> takeNotices() { return std::exchange(m_notices, {}); }
    // The last write of either list failed; its change waits in memory.
    bool lastWriteFailed() const { return m_lastWriteFailed; }

private:
    Problems readRecent();
    Problems readFavorites();
    Problems writeFavorites();
    // The lists as shown: the files' with what is not written yet.
    void showRecent();
    void showFavorites();

    std::optional<UserPaths> m_paths;
    std::shared_ptr<const Catalogs> m_builtin;
    CatalogFiles m_catalogFiles;
    // As the files held them when last read or written.
    RecallList m_recent, m_favorites;
    // Not written yet: a file read again meanwhile gets them on top.
    std::vector<TimedCopy> m_unsavedCopies;
    std::vector<FavoriteChange> m_unsavedFavorites;
    RecallList m_recentShown, m_favoritesShown;
    std::vector<WriteNotice> m_notices;
    bool m_lastWriteFailed = false;
    FileStamp m_recentStamp, m_favoritesStamp;
};

} // namespace zib
