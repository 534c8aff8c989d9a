#include "catalogs/search.h"
#include "catalogs/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zib;

TEST(EmoticonTable, NamesAreUniqueAndOnlyOneCodeRepeats) {
    std::set<std::string> names;
    std::multiset<std::string> codes;
    for (const zib::TableRow &e : zib::kEmoticons) {
        names.insert(e.name);
        codes.insert(e.copied);
    }
    EXPECT_EQ(names.size(), 88u);
    for (const std::string &code : codes)
        EXPECT_EQ(codes.count(code), code == ":-*" ? 2u : 1u) << code;
}

// The window lists the table in its order, so --list must show the same rows the same way.
TEST(EmoticonTable, EveryRowIsListedByNameWithTheCodeItCopies) {
    const std::vector<Entry> listed = search::entries(Entry::Kind::Emoticon);
    ASSERT_EQ(listed.size(), size_t(kEmoticonCount));
    for (int row = 0; row < kEmoticonCount; ++row) {
        EXPECT_EQ(listed[row].key, kEmoticons[row].name) << row;
        EXPECT_EQ(listed[row].copied, kEmoticons[row].copied) << row;
        EXPECT_EQ(search::copyText(listed[row].key), listed[row].copied) << kEmoticons[row].name;
    }
}
