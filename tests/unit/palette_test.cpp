#include "catalogs/emoticons.h"
#include "catalogs/palette.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zib;

TEST(PaletteCodes, AreDistinctAndAllButThreeStandInTheNamedCatalog) {
    std::set<std::string> named, palette, missing;
    for (const zib::Emoticon &e : zib::kEmoticons)
        named.insert(e.code);
    for (const char *code : zib::PaletteCodes) {
        palette.insert(code);
        if (!named.count(code))
            missing.insert(code);
    }
    EXPECT_EQ(palette.size(), 52u);
    EXPECT_EQ(missing, (std::set<std::string>{"(8)", "(M)", "(&)"}));
}
