#pragma once

#include "catalogs/entry.h"
#include "kept_entries.h"

#include <gtest/gtest.h>

#include <vector>

namespace zib::tests {

// The first entries of a list: what each is, its row, and what it is keyed by and copies.
struct ExpectedEntry {
    Entry::Kind kind;
    int row;
    Kept entry;
};

inline void expectEntries(const std::vector<Entry> &entries,
                          const std::vector<ExpectedEntry> &expected, const char *what) {
    ASSERT_GE(entries.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].kind, expected[i].kind) << what << " " << i;
        EXPECT_EQ(entries[i].row, expected[i].row) << what << " " << i;
        EXPECT_EQ(Kept::of(entries[i]), expected[i].entry) << what << " " << i;
    }
}

} // namespace zib::tests
