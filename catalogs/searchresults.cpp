#include "catalogs/searchresults.h"

#include "catalogs/emoji.h"
#include "catalogs/search.h"

#include <cassert>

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

std::vector<SearchHit> searchHits(std::string_view query, const Catalogs &catalogs) {
    const search::Scope scope{true, true, true, true, true};
    const std::vector<search::Found> found = search::find(query, scope, catalogs);
    std::vector<SearchHit> hits;
    hits.reserve(found.size());
    // Rows found by the same meaning share its rank, so the first of them comes first; it
    // stands for the rows after it with that meaning, which the index chains without a hash.
    const RowIndex &byMeaning = catalogs.acronymIndex.byText;
    assert(byMeaning.rowCount() == catalogs.acronyms.size());
    std::vector<char> meaningShown(catalogs.acronyms.size());
    for (const search::Found &each : found) {
        if (each.byMeaning) {
            if (meaningShown[std::size_t(each.entry->row)])
                continue;
            for (int row = each.entry->row; row >= 0; row = byMeaning.nextWithSameText(row))
                meaningShown[std::size_t(row)] = 1;
        }
        hits.push_back({each.entry, each.byMeaning});
    }
    return hits;
}

Entry hitEntry(const SearchHit &hit, const Catalogs &catalogs) {
    return hit.meaning ? entryFor(Entry::Kind::Meaning, hit.entry->row, catalogs) : *hit.entry;
}

std::vector<Entry> searchResults(std::string_view query, const Catalogs &catalogs) {
    std::vector<Entry> results;
    for (const SearchHit &hit : searchHits(query, catalogs))
        results.push_back(hitEntry(hit, catalogs));
    return results;
}

Entry listEntry(Entry::Kind list, std::size_t line, const Catalogs &catalogs) {
    const int row = list == Entry::Kind::Meaning ? catalogs.meaningOrder[line] : int(line);
    Entry entry = entryFor(list, row, catalogs);
    entry.shown = entry.key;
    return entry;
}

} // namespace zib
