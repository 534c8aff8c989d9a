#include "userstate/userdata.h"

#include <algorithm>
#include <climits>

#include <sys/stat.h>

namespace zib {

FileStamp stampOf(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true, static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec,
            static_cast<unsigned long long>(info.st_ino)};
}

Catalogs readCatalogs(const std::optional<UserPaths> &paths, const BuiltinCatalogs &builtin,
                      Problems &problems) {
    if (!paths)
        return mergeCatalogs(builtin, {}, {UserTable::Acronyms, {}, {}, {}}, problems);
    const UserTable emoticons = readUserTable(UserTable::Emoticons, paths->emoticons(), problems);
    const UserTable acronyms = readUserTable(UserTable::Acronyms, paths->acronyms(), problems);
    return mergeCatalogs(builtin, emoticons, acronyms, problems);
}

UserData::UserData(std::optional<UserPaths> paths, BuiltinCatalogs builtin)
    : m_paths(std::move(paths)), m_builtin(std::move(builtin)) {
    Problems none;
    m_catalogs = mergeCatalogs(m_builtin, m_userEmoticons, m_userAcronyms, none);
}

Problems UserData::load() {
    Problems problems = readCatalogRows(false);
    for (Problems more : {readRecent(), readFavorites()})
        problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}

Problems UserData::reloadChanged(int &changed) {
    changed = Nothing;
    Problems problems;
    if (!m_paths)
        return problems;
    auto append = [&](Problems more, Changed what) {
        problems.insert(problems.end(), more.begin(), more.end());
        changed |= what;
    };
    if (stampOf(m_paths->emoticons()) != m_emoticonsStamp ||
        stampOf(m_paths->acronyms()) != m_acronymsStamp)
        append(readCatalogRows(true), CatalogRows);
    if (stampOf(m_paths->recent()) != m_recentStamp)
        append(readRecent(), Recent);
    if (stampOf(m_paths->favorites()) != m_favoritesStamp)
        append(readFavorites(), Favorites);
    return problems;
}

bool UserData::isFavorite(const CatalogRow &entry) const {
    const auto &pinned = m_favorites.entries;
    return std::find(pinned.begin(), pinned.end(), entry) != pinned.end();
}

void UserData::recordCopy(const CatalogRow &entry) {
    m_recent.entries = withRecentCopy(std::move(m_recent.entries), entry);
    if (m_paths)
        m_unsavedCopies.push_back(entry);
}

Problems UserData::saveRecent() {
    if (m_unsavedCopies.empty())
        return {};
    m_unsavedCopies.clear();
    return write(m_paths->recent(), m_recent, m_recentStamp);
}

Problems UserData::toggleFavorite(const CatalogRow &entry) {
    m_favorites.entries = withFavoriteToggled(std::move(m_favorites.entries), entry);
    return m_paths ? write(m_paths->favorites(), m_favorites, m_favoritesStamp) : Problems{};
}

Problems UserData::readCatalogRows(bool onlyChanged) {
    Problems problems;
    if (!m_paths)
        return problems;
    std::vector<std::string> reread;
    auto readIfChanged = [&](UserTable &table, const std::string &path, FileStamp &stamp) {
        // The stamp first: a change made while the file is read is seen at the next look.
        const FileStamp now = stampOf(path);
        if (onlyChanged && now == stamp)
            return;
        stamp = now;
        table = readUserTable(table.kind, path, problems);
        reread.push_back("zib: " + path + ":");
    };
    readIfChanged(m_userEmoticons, m_paths->emoticons(), m_emoticonsStamp);
    readIfChanged(m_userAcronyms, m_paths->acronyms(), m_acronymsStamp);
    // The rows of a table read before were reported then.
    Problems merging;
    m_catalogs = mergeCatalogs(m_builtin, m_userEmoticons, m_userAcronyms, merging);
    for (std::string &problem : merging) {
        const bool fromReread = std::any_of(reread.begin(), reread.end(), [&](const auto &prefix) {
            return problem.rfind(prefix, 0) == 0;
        });
        if (fromReread)
            problems.push_back(std::move(problem));
    }
    return problems;
}

Problems UserData::readRecent() {
    if (!m_paths)
        return {};
    Problems problems = read(m_paths->recent(), kRecentCount, m_recent, m_recentStamp);
    for (const CatalogRow &entry : m_unsavedCopies)
        m_recent.entries = withRecentCopy(std::move(m_recent.entries), entry);
    return problems;
}

Problems UserData::readFavorites() {
    return m_paths ? read(m_paths->favorites(), SIZE_MAX, m_favorites, m_favoritesStamp)
                   : Problems{};
}

Problems UserData::read(const std::string &path, std::size_t limit, RecallList &list,
                        FileStamp &stamp) {
    Problems problems;
    stamp = stampOf(path);
    list = readRecallList(path, limit, problems);
    return problems;
}

Problems UserData::write(const std::string &path, RecallList &list, FileStamp &stamp) {
    Problems problems;
    writeRecallList(path, list, problems);
    // What is on the disk now is what this process knows, written or not.
    stamp = stampOf(path);
    return problems;
}

} // namespace zib
