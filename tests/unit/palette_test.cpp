#include "catalogs/palette.h"
#include "catalogs/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zib;

TEST(PaletteCodes, AreDistinctAndAllButThreeStandInTheNamedCatalog) {
    std::set<std::string> named, palette, missing;
    for (const zib::TableRow &e : zib::kEmoticons)
        named.insert(e.copied);
    for (const zib::TableRow &picture : zib::kPictures) {
        palette.insert(picture.copied);
        if (!named.count(picture.copied))
            missing.insert(picture.copied);
    }
    EXPECT_EQ(palette.size(), 52u);
    EXPECT_EQ(missing, (std::set<std::string>{"(8)", "(M)", "(&)"}));
}
