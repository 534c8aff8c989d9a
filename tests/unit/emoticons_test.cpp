#include "catalogs/emoticons.h"
#include "cli/catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zib;

TEST(EmoticonTable, NamesAreUniqueAndOnlyOneCodeRepeats) {
    std::set<std::string> names;
    std::multiset<std::string> codes;
    for (const zib::Emoticon &e : zib::kEmoticons) {
        names.insert(e.name);
        codes.insert(e.code);
    }
    EXPECT_EQ(names.size(), 88u);
    for (const std::string &code : codes)
        EXPECT_EQ(codes.count(code), code == ":-*" ? 2u : 1u) << code;
}

// The window lists the table in its order, so --list must show the same rows the same way.
TEST(EmoticonTable, EveryRowIsListedByNameWithTheCodeItCopies) {
    const QList<cli::Entry> listed = cli::entries(cli::Catalog::Emoticons);
    ASSERT_EQ(listed.size(), kEmoticonCount);
    for (int row = 0; row < kEmoticonCount; ++row) {
        EXPECT_EQ(listed[row].key, QString::fromUtf8(kEmoticons[row].name)) << row;
        EXPECT_EQ(listed[row].text, QString::fromUtf8(kEmoticons[row].code)) << row;
        EXPECT_EQ(cli::copyText(listed[row].key), listed[row].text) << kEmoticons[row].name;
    }
}
