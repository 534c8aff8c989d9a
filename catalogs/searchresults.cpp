#include "catalogs/searchresults.h"

#include "catalogs/search.h"

#include <unordered_set>

namespace zib {

Entry entryFor(Entry::Kind kind, int row, const Catalogs &catalogs) {
    const auto index = std::size_t(row);
    switch (kind) {
    case Entry::Kind::Emoticon:
        return catalogs.emoticons[index];
    case Entry::Kind::Picture:
        return catalogs.pictures[index];
    case Entry::Kind::Acronym:
        return catalogs.acronyms[index];
    case Entry::Kind::Meaning:
        break;
    }
    const std::string &meaning = catalogs.acronyms[index].copied;
    const Entry &first =
        catalogs.acronyms[std::size_t(search::firstRowWithMeaning(meaning, catalogs))];
    return makeEntry(kind, first.row, first.usersOwn, meaning, first.key);
}

Entry recalledEntry(const Entry &kept, const Catalogs &catalogs) {
    const auto rowOf = [&kept](const std::vector<Entry> &rows, bool reversed) {
        for (const Entry &row : rows)
            if (reversed ? (row.copied == kept.key && row.key == kept.copied)
                         : sameKeyAndCopied(row, kept))
                return row.row;
        return -1;
    };
    if (const int row = rowOf(catalogs.emoticons, false); row >= 0)
        return entryFor(Entry::Kind::Emoticon, row, catalogs);
    if (const int row = rowOf(catalogs.pictures, false); row >= 0)
        return entryFor(Entry::Kind::Picture, row, catalogs);
    if (const int row = rowOf(catalogs.acronyms, false); row >= 0)
        return entryFor(Entry::Kind::Acronym, row, catalogs);
    if (const int row = rowOf(catalogs.acronyms, true); row >= 0)
        return entryFor(Entry::Kind::Meaning, row, catalogs);
    return makeEntry(Entry::Kind::Emoticon, -1, false, kept.key, kept.copied);
}

std::vector<Entry> searchResults(std::string_view query, const Catalogs &catalogs) {
    const search::Scope scope{true, true, true, true};
    std::vector<Entry> results;
    std::unordered_set<std::string_view> meaningsShown;
    for (const search::Found &found : search::find(query, scope, catalogs)) {
        const Entry &entry = *found.entry;
        if (!found.byMeaning)
            results.push_back(entry);
        else if (meaningsShown.insert(entry.copied).second)
            results.push_back(entryFor(Entry::Kind::Meaning, entry.row, catalogs));
    }
    return results;
}

} // namespace zib
