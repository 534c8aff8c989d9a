#include "catalogs/search.h"
#include "catalogs/searchresults.h"
#include "expect_entries.h"

#include <gtest/gtest.h>

using namespace zib;

namespace {

using Kind = Entry::Kind;
using tests::expectEntries;

TEST(SearchResults, CopyWhatAClickOnTheirEntryCopies) {
    const Catalogs &catalogs = search::builtinCatalogs();
    expectEntries(searchResults("asap", catalogs),
                  {{Kind::Acronym, 20, {"ASAP", "Lo antes posible"}}}, "asap");
    // A meaning found shows once and copies the acronym of its first row, as its list does.
    const auto nosVemos = searchResults("nos vemos", catalogs);
    expectEntries(nosVemos, {{Kind::Meaning, 54, {"Nos vemos", "CU"}}}, "nos vemos");
    EXPECT_EQ(std::count_if(nosVemos.begin(), nosVemos.end(),
                            [](const Entry &r) { return r.key == "Nos vemos"; }),
              1);
    EXPECT_EQ(nosVemos[0].shown, "Nos vemos \u2192 CU");
    // Pictures by what they show; a picture's key is its index, as --list prints it.
    const auto hearts = searchResults("corazon", catalogs);
    expectEntries(hearts, {{Kind::Emoticon, 20, {"Corazon", "(L)"}}}, "corazon");
    const auto picture = std::find_if(hearts.begin(), hearts.end(),
                                      [](const Entry &r) { return r.kind == Kind::Picture; });
    ASSERT_NE(picture, hearts.end());
    EXPECT_EQ(picture->key, std::to_string(picture->row));
    // Codes too: the emoticon and the picture that copy "(L)", in the window's order.
    expectEntries(searchResults("(l)", catalogs),
                  {{Kind::Emoticon, 20, {"Corazon", "(L)"}}, {Kind::Picture, 22, {"22", "(L)"}}},
                  "(l)");
    EXPECT_TRUE(searchResults("   ", catalogs).empty());
}

} // namespace
