#include "catalogs/search.h"
#include "catalogs/searchresults.h"

#include <gtest/gtest.h>

using namespace zib;

namespace {

using Kind = Entry::Kind;

struct Expected {
    Kind kind;
    int row;
    CatalogRow entry;
};

void expectResults(const std::vector<Entry> &results, const std::vector<Expected> &expected,
                   const char *what) {
    ASSERT_GE(results.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i].kind, expected[i].kind) << what << " " << i;
        EXPECT_EQ(results[i].row, expected[i].row) << what << " " << i;
        EXPECT_EQ(keptRow(results[i]), expected[i].entry) << what << " " << i;
    }
}

TEST(SearchResults, CopyWhatAClickOnTheirEntryCopies) {
    const Catalogs &catalogs = search::builtinCatalogs();
    expectResults(searchResults("asap", catalogs),
                  {{Kind::Acronym, 20, {"ASAP", "Lo antes posible"}}}, "asap");
    // A meaning found shows once and copies the acronym of its first row, as its list does.
    const auto nosVemos = searchResults("nos vemos", catalogs);
    expectResults(nosVemos, {{Kind::Meaning, 54, {"Nos vemos", "CU"}}}, "nos vemos");
    EXPECT_EQ(std::count_if(nosVemos.begin(), nosVemos.end(),
                            [](const Entry &r) { return r.key == "Nos vemos"; }),
              1);
    EXPECT_EQ(nosVemos[0].shown, "Nos vemos \u2192 CU");
    // Pictures by what they show; a picture's key is its index, as --list prints it.
    const auto hearts = searchResults("corazon", catalogs);
    expectResults(hearts, {{Kind::Emoticon, 20, {"Corazon", "(L)"}}}, "corazon");
    const auto picture = std::find_if(hearts.begin(), hearts.end(),
                                      [](const Entry &r) { return r.kind == Kind::Picture; });
    ASSERT_NE(picture, hearts.end());
    EXPECT_EQ(picture->key, std::to_string(picture->row));
    // Codes too: the emoticon and the picture that copy "(L)", in the window's order.
    expectResults(searchResults("(l)", catalogs),
                  {{Kind::Emoticon, 20, {"Corazon", "(L)"}}, {Kind::Picture, 22, {"22", "(L)"}}},
                  "(l)");
    EXPECT_TRUE(searchResults("   ", catalogs).empty());
}

TEST(SearchResults, RecalledEntriesAreKnownByTheRowsTheyCameFrom) {
    const Catalogs &catalogs = search::builtinCatalogs();
    const std::vector<CatalogRow> favorites = {{"ASAP", "Lo antes posible"}};
    const std::vector<CatalogRow> recent = {
        {"Lo antes posible", "ASAP"}, {"22", "(L)"},       {"ASAP", "Lo antes posible"},
        {"Angel 2", "0:-)"},          {"Nos vemos", "CU"}, {"Gato de antes", "^._.^"}};
    expectResults(recalledResults(favorites, recent, catalogs),
                  {{Kind::Acronym, 20, {"ASAP", "Lo antes posible"}},
                   {Kind::Meaning, 20, {"Lo antes posible", "ASAP"}},
                   {Kind::Picture, 22, {"22", "(L)"}},
                   {Kind::Emoticon, 1, {"Angel 2", "0:-)"}},
                   {Kind::Meaning, 54, {"Nos vemos", "CU"}},
                   {Kind::Emoticon, -1, {"Gato de antes", "^._.^"}}},
                  "recalled");
    EXPECT_EQ(recalledResults(favorites, recent, catalogs).size(), 6u);
}

} // namespace

TEST(SearchResults, EntriesSayWhatTheyCopyAndWhoseRowTheyAre) {
    Problems problems;
    const UserTable emoticons =
        parseUserTable(UserTable::Emoticons, "emoticons.tsv", "Gato\t^._.^\n", problems);
    const UserTable acronyms =
        parseUserTable(UserTable::Acronyms, "acronyms.tsv",
                       "TQM\tTe quiero mucho\nZQX\tFrase inventada\n", problems);
    const Catalogs catalogs = mergeCatalogs(search::builtinTables(), emoticons, acronyms, problems);
    ASSERT_TRUE(problems.empty());
    const int userEmoticon = int(catalogs.builtinEmoticonCount);
    const int userAcronym = int(catalogs.builtinAcronymCount);
    const struct {
        Kind kind;
        int row;
        const char *spoken;
        bool usersOwn;
    } cases[] = {
        {Kind::Emoticon, 0, "Angel 1, (A)", false},
        {Kind::Picture, 0, ":-) cara sonriente", false},
        {Kind::Acronym, 20, "ASAP, Lo antes posible", false},
        {Kind::Meaning, 20, "Lo antes posible, ASAP", false},
        {Kind::Emoticon, userEmoticon, "Gato, ^._.^", true},
        {Kind::Acronym, userAcronym, "TQM, Te quiero mucho", true},
        {Kind::Acronym, userAcronym + 1, "ZQX, Frase inventada", true},
        {Kind::Meaning, userAcronym + 1, "Frase inventada, ZQX", true},
        // A meaning a built-in row has too copies the built-in acronym.
        {Kind::Meaning, userAcronym, "Te quiero mucho, LYL", false},
    };
    for (const auto &c : cases) {
        const Entry entry = entryFor(c.kind, c.row, catalogs);
        EXPECT_EQ(entry.spoken, c.spoken);
        EXPECT_EQ(entry.usersOwn, c.usersOwn) << c.spoken;
    }
}
