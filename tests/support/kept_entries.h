#pragma once

// Entries by what the user's lists keep of them, their key and what they copy, for tests to
// build and compare in a line.

#include "catalogs/entry.h"

#include <ostream>
#include <string>
#include <vector>

namespace zib::tests {

struct Kept {
    std::string key;
    std::string copied;

    bool operator==(const Kept &other) const { return key == other.key && copied == other.copied; }
    static Kept of(const Entry &entry) { return {entry.key, entry.copied}; }
};

inline std::ostream &operator<<(std::ostream &out, const Kept &kept) {
    return out << '{' << kept.key << ", " << kept.copied << '}';
}

inline std::vector<Kept> keptOf(const std::vector<Entry> &entries) {
    std::vector<Kept> kept;
    for (const Entry &entry : entries)
        kept.push_back(Kept::of(entry));
    return kept;
}

// The entry a list keeps by key and copied.
inline Entry kept(std::string key, std::string copied) {
    Entry entry;
    entry.key = std::move(key);
    entry.copied = std::move(copied);
    return entry;
}

inline std::vector<Entry> keptEntries(const std::vector<Kept> &kept) {
    std::vector<Entry> entries;
    for (const Kept &k : kept)
        entries.push_back(tests::kept(k.key, k.copied));
    return entries;
}

} // namespace zib::tests
