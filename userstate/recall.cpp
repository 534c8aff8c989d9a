#include "userstate/recall.h"

#include "catalogs/searchresults.h"
#include "text/utf8text.h"
#include "userstate/userfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zib {

namespace {

// A thousand entries of the longest lines: no list of ZIB's own grows that large.
constexpr std::size_t kLargestRecallFile = 1024 * 1024;

// Why line is no entry, or nothing when it is one.
std::string unreadableEntry(std::string_view line, CatalogRow &entry) {
    if (line.size() > kLongestUserLine)
        return "longer than " + std::to_string(kLongestUserLine) + " bytes";
    if (!isValidUtf8(line))
        return "not UTF-8";
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos)
        return "not a line of a key, a tab and a text";
    entry = {std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
    if (entry.key.empty() || entry.text.empty())
        return "an empty key or text";
    for (const char32_t c : decodeUtf8(line))
        if (c != '\t' && (c < 0x20 || (c >= 0x7F && c <= 0x9F)))
            return "a control character";
    return {};
}

} // namespace

std::vector<CatalogRow> withRecentCopy(std::vector<CatalogRow> recent, const CatalogRow &copied) {
    recent.erase(std::remove(recent.begin(), recent.end(), copied), recent.end());
    recent.insert(recent.begin(), copied);
    if (recent.size() > kRecentCount)
        recent.resize(kRecentCount);
    return recent;
}

std::vector<CatalogRow> withFavoriteToggled(std::vector<CatalogRow> favorites,
                                            const CatalogRow &entry) {
    const auto found = std::find(favorites.begin(), favorites.end(), entry);
    if (found != favorites.end())
        favorites.erase(found);
    else
        favorites.push_back(entry);
    return favorites;
}

std::vector<CatalogRow> recalledEntries(const std::vector<CatalogRow> &favorites,
                                        const std::vector<CatalogRow> &recent) {
    std::vector<CatalogRow> entries = favorites;
    for (const CatalogRow &entry : recent)
        if (std::find(favorites.begin(), favorites.end(), entry) == favorites.end())
            entries.push_back(entry);
    return entries;
}

RecallList parseRecallList(const std::string &path, std::string_view contents, std::size_t limit,
                           Problems &problems) {
    RecallList list;
    int number = 0;
    while (!contents.empty()) {
        const std::string_view line = takeLine(contents);
        ++number;
        CatalogRow entry;
        const std::string problem = unreadableEntry(line, entry);
        if (!problem.empty()) {
            problems.push_back("zib: " + path + ":" + std::to_string(number) + ": " + problem +
                               "; the file is ignored");
            return RecallList{{}, true};
        }
        if (list.entries.size() < limit &&
            std::find(list.entries.begin(), list.entries.end(), entry) == list.entries.end())
            list.entries.push_back(std::move(entry));
    }
    return list;
}

RecallList readRecallList(const std::string &path, std::size_t limit, Problems &problems) {
    const FileContents file = readUserFile(path, kLargestRecallFile);
    switch (file.status) {
    case FileContents::Read:
        return parseRecallList(path, file.bytes, limit, problems);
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
    return RecallList{{}, true};
}

std::string recallListText(const std::vector<CatalogRow> &entries) {
    std::string text;
    for (const CatalogRow &entry : entries)
        text += entry.key + '\t' + entry.text + '\n';
    return text;
}

std::vector<Entry> recalledResults(const std::vector<CatalogRow> &favorites,
                                   const std::vector<CatalogRow> &recent,
                                   const Catalogs &catalogs) {
    std::vector<Entry> results;
    for (const CatalogRow &entry : recalledEntries(favorites, recent))
        results.push_back(recalledEntry(entry, catalogs));
    return results;
}

bool writeRecallList(const std::string &path, RecallList &list, Problems &problems) {
    if (list.fileIgnored) {
        const std::string aside = path + ".broken";
        if (std::rename(path.c_str(), aside.c_str()) == 0)
            problems.push_back("zib: " + path + " is kept as " + aside);
        else if (errno != ENOENT) {
            problems.push_back("zib: " + path + " cannot be kept aside (" + std::strerror(errno) +
                               "); it is left as it is");
            return false;
        }
        list.fileIgnored = false;
    }
    std::string error;
    if (replaceUserFile(path, recallListText(list.entries), error))
        return true;
    problems.push_back("zib: " + error);
    return false;
}

} // namespace zib
