#include "catalogs/entry.h"

namespace zib {

Entry makeEntry(Entry::Kind kind, int row, bool usersOwn, std::string key, std::string copied) {
    Entry entry{kind, row, usersOwn, std::move(key), std::move(copied), {}, {}};
    entry.shown = entry.key + " \u2192 " + entry.copied; // "key → copied"
    entry.spoken = entry.key + ", " + entry.copied;
    return entry;
}

bool sameKeyAndCopied(const Entry &a, const Entry &b) {
    return a.key == b.key && a.copied == b.copied;
}

std::string line(const Entry &entry) {
    std::string out;
    out.reserve(entry.key.size() + 1 + entry.copied.size());
    out.append(entry.key).append(1, '\t').append(entry.copied);
    return out;
}

} // namespace zib
