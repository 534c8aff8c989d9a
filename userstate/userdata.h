#pragma once

#include "userstate/recall.h"
#include "userstate/userpaths.h"
#include "userstate/userrows.h"

#include <optional>
#include <string>
#include <vector>

namespace zib {

// What a file looked like when it was last read or written, to tell whether it changed.
struct FileStamp {
    bool exists = false;
    long long size = 0;
    long long modifiedNs = 0;
    unsigned long long inode = 0;

    bool operator==(const FileStamp &other) const {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs &&
               inode == other.inode;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
FileStamp stampOf(const std::string &path);

// The built-in catalogs with the user's own rows read from their files (none without paths).
Catalogs readCatalogs(const std::optional<UserPaths> &paths, const BuiltinCatalogs &builtin,
                      Problems &problems);

// Everything ZIB keeps of the user's: the catalogs with the user's own rows, the recent
// entries and the favourites, read from their files and written back when they change.
// Without paths (no home folder known) it holds the built-in catalogs and remembers nothing
// between runs. Each call returns the messages for the user it gave rise to.
class UserData {
public:
    UserData(std::optional<UserPaths> paths, BuiltinCatalogs builtin);

    // Reads every file.
    Problems load();

    // What reloadChanged found changed.
    enum Changed { Nothing = 0, CatalogRows = 1, Recent = 2, Favorites = 4 };
    // Reads again the files that changed on the disk since they were read or written.
    Problems reloadChanged(int &changed);

    const Catalogs &catalogs() const { return m_catalogs; }
    const std::vector<CatalogRow> &recent() const { return m_recent.entries; }
    const std::vector<CatalogRow> &favorites() const { return m_favorites.entries; }
    bool isFavorite(const CatalogRow &entry) const;
    const std::optional<UserPaths> &paths() const { return m_paths; }

    // Puts entry first among the recent entries; saveRecent() writes them.
    void recordCopy(const CatalogRow &entry);
    // Writes the recent entries when a copy was recorded since they were last written.
    Problems saveRecent();
    // Pins entry, or unpins it when it is pinned, and writes the favourites.
    Problems toggleFavorite(const CatalogRow &entry);

private:
    // Reads the user's tables again, both or only those that changed, and merges them.
    Problems readCatalogRows(bool onlyChanged);
    Problems readRecent();
    Problems readFavorites();
    Problems read(const std::string &path, std::size_t limit, RecallList &list, FileStamp &stamp);
    Problems write(const std::string &path, RecallList &list, FileStamp &stamp);

    std::optional<UserPaths> m_paths;
    BuiltinCatalogs m_builtin;
    Catalogs m_catalogs;
    UserTable m_userEmoticons{UserTable::Emoticons, {}, {}, {}};
    UserTable m_userAcronyms{UserTable::Acronyms, {}, {}, {}};
    RecallList m_recent;
    // Recorded since the recent entries were last written: a file read again meanwhile gets
    // them on top.
    std::vector<CatalogRow> m_unsavedCopies;
    RecallList m_favorites;
    FileStamp m_emoticonsStamp, m_acronymsStamp, m_recentStamp, m_favoritesStamp;
};

} // namespace zib
