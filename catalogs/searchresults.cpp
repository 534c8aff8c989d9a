#include "catalogs/searchresults.h"

#include "catalogs/emoji.h"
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
    case Entry::Kind::Emoji:
        return emoji::entryOf(row);
    case Entry::Kind::Meaning:
        break;
    }
    const std::string &meaning = catalogs.acronyms[index].copied;
    const Entry &first =
        catalogs.acronyms[std::size_t(search::firstRowWithMeaning(meaning, catalogs))];
    return makeEntry(kind, first.row, first.usersOwn, meaning, first.key);
}

Entry recalledEntry(const Entry &kept, const Catalogs &catalogs) {
    const auto rowWith = [&catalogs](Entry::Kind catalog, const std::string &key,
                                     const std::string &copied) {
        return search::firstRowWithKey(catalog, key, copied, catalogs);
    };
    for (const Entry::Kind catalog :
         {Entry::Kind::Emoticon, Entry::Kind::Picture, Entry::Kind::Acronym})
        if (const int row = rowWith(catalog, kept.key, kept.copied); row >= 0)
            return entryFor(catalog, row, catalogs);
    if (const int row = rowWith(Entry::Kind::Acronym, kept.copied, kept.key); row >= 0)
        return entryFor(Entry::Kind::Meaning, row, catalogs);
    return makeEntry(Entry::Kind::Emoticon, -1, false, kept.key, kept.copied);
}

std::vector<Entry> searchResults(std::string_view query, const Catalogs &catalogs) {
    const search::Scope scope{true, true, true, true, true};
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

ListEntries listEntries(const Catalogs &catalogs) {
    const auto lines = [&catalogs](Entry::Kind kind, std::size_t count, const int *rows) {
        std::vector<Entry> entries;
        entries.reserve(count);
        for (std::size_t n = 0; n < count; ++n) {
            entries.push_back(entryFor(kind, rows ? rows[n] : int(n), catalogs));
            entries.back().shown = entries.back().key;
        }
        return entries;
    };
    return {
        lines(Entry::Kind::Emoticon, catalogs.emoticons.size(), nullptr),
        lines(Entry::Kind::Acronym, catalogs.acronyms.size(), nullptr),
        lines(Entry::Kind::Meaning, catalogs.meaningOrder.size(), catalogs.meaningOrder.data())};
}

} // namespace zib
