#include "catalogs/search.h"
#include "catalogs/searchresults.h"
#include "catalogs/tables.h"
#include "kept_entries.h"
#include "test_folder.h"
#include "text/meaningorder.h"
#include "text/utf8text.h"
#include "userstate/userrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>

using namespace zib;
using namespace zib::tests;

namespace {

Catalogs builtin() {
    return search::builtinTables();
}

UserTable table(Entry::Kind kind, const char *path, std::string_view contents) {
    Problems problems;
    UserTable parsed = parseUserTable(kind, path, contents, problems);
    EXPECT_EQ(problems, Problems{}) << "fixture " << path;
    return parsed;
}

std::vector<std::string> meaningsInOrder(const Catalogs &catalogs) {
    std::vector<std::string> meanings;
    for (const int row : catalogs.meaningOrder)
        meanings.push_back(catalogs.acronyms[row].copied);
    return meanings;
}

TEST(Utf8Text, RefusesEveryMalformedSequence) {
    const struct {
        const char *bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"Cuñado ¿qué? (☕) 😀", true},
        {"\x80", false},                 // a continuation byte alone
        {"\xC3", false},                 // cut short at the end
        {"\xC3(", false},                // cut short by a plain byte
        {"\xC0\xAF", false},             // overlong "/"
        {"\xE0\x80\xAF", false},         // overlong, three bytes
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false}, // five bytes
        {"\xFF", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(decodeUtf8("a\xFF"
                         "b"),
              std::u32string(U"a\uFFFDb"));
}

TEST(Utf8Text, FoldedNamesIgnoreCaseAccentsAndBlanks) {
    const struct {
        const char *name;
        const char *folded;
    } cases[] = {
        {"Angel 1", "angel 1"},   {"  ÁNGEL \t  1 ", "angel 1"},
        {"A\u0301ngel", "angel"}, // a decomposed accent
        {"Cuñado", "cunado"},     {"ÇÀÉÎÕÜÝŸ", "caeiouyy"},
        {"ŁÓDŹ", "lodz"},         {"ΑΒΓ ПРИВЕТ Ё", "αβγ привет ё"},
        {":-) (&&)", ":-) (&&)"}, // punctuation stays: codes differ by it
    };
    for (const auto &c : cases) {
        EXPECT_EQ(foldedName(c.name), c.folded) << c.name;
        EXPECT_TRUE(foldsTo(c.name, c.folded)) << c.name;
    }
    // foldsTo tells what comparing foldedName's form tells, for any pair.
    const char *const texts[] = {"Angel 1", "angel",    "angel 1 ", "angel  1", " ",     "",
                                 "Cuñado",  "cunado",   "cunad",    "cunados",  "a\xFF", "a\uFFFD",
                                 "\u00A0x", "x\u2003y", "x y",      "ΑΒΓ",      "αβγ"};
    for (const char *text : texts)
        for (const char *other : texts)
            EXPECT_EQ(foldsTo(text, foldedName(other)), foldedName(text) == foldedName(other))
                << text << " / " << other;
}

// Sorting the built-in meanings by the key gives the order the meanings list was built in,
// so user rows sort in among them by the same rule.
TEST(MeaningOrder, SortsTheBuiltInMeaningsAsTheListShowsThem) {
    std::vector<MeaningKey> keys;
    for (const TableRow &row : kAcronyms)
        keys.push_back(meaningKey(row.copied));
    std::vector<int> order(kAcronymCount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareMeaningKeys(keys[a], keys[b]) < 0; });
    EXPECT_EQ(order, std::vector<int>(std::begin(kMeaningOrder), std::end(kMeaningOrder)));
}

TEST(MeaningOrder, PlacesWhatTheBuiltInRowsDoNotShow) {
    const char *const ascending[] = {
        "+1",    "1 vez",  "2 veces", "A",     "A b", "Ab",  "Como",  "Cómo", "Comp",
        "Éxito", "Exitos", "Nube",    "Ñandu", "ñu",  "Oso", "¡Zas!", "zoo",  "Ωμέγα",
    };
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_LT(compareMeaningKeys(meaningKey(ascending[i]), meaningKey(ascending[i + 1])), 0)
            << ascending[i] << " / " << ascending[i + 1];
    EXPECT_EQ(compareMeaningKeys(meaningKey("¿Que tal?"), meaningKey("que  TAL")), 0);
    EXPECT_EQ(compareMeaningKeys(meaningKey("n\u0303u"), meaningKey("ñu")), 0);
}

// The one-string key the user's rows are sorted by orders every pair as the key does.
TEST(MeaningOrder, SortKeyComparesAsTheKey) {
    std::vector<std::string> meanings = {
        "+1",    "1 vez",     "A",        "A b",      "Ab", "Como", "Cómo", "Comp",
        "co mo", "¿Que tal?", "que  TAL", "n\u0303u", "ñu", "",     "¡!",   "a ¡! b"};
    for (const TableRow &row : kAcronyms)
        meanings.emplace_back(row.copied);
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    for (const std::string &a : meanings)
        for (const std::string &b : meanings)
            ASSERT_EQ(sign(meaningSortKey(a).compare(meaningSortKey(b))),
                      compareMeaningKeys(meaningKey(a), meaningKey(b)))
                << a << " / " << b;
}

TEST(UserTables, ReadTheRowsAndReportEachLineThatCannotBeRead) {
    const std::string contents = "\xEF\xBB\xBF# my own faces\n"
                                 "Gato feliz\t^._.^\n"
                                 "\n"
                                 "   # an indented comment\n"
                                 "Sin tab\n"
                                 "\tno name\n"
                                 "No code\t   \n"
                                 "Two\ttabs\there\n"
                                 "Bad \xC3(\tx\n"
                                 "Bell\t\a\n"
                                 "Long\t" +
                                 std::string(kLongestUserLine, 'x') +
                                 "\n"
                                 "Just long enough\t" +
                                 std::string(kLongestUserLine - 17, 'y') +
                                 "\n"
                                 "  Trimmed name \t (^_^)/ \r\n"
                                 "Last line\t(o_o)";
    Problems problems;
    const UserTable parsed =
        parseUserTable(Entry::Kind::Emoticon, "/u/emoticons.tsv", contents, problems);
    const std::vector<Kept> rows = {
        {"Gato feliz", "^._.^"},
        {"Just long enough", std::string(kLongestUserLine - 17, 'y')},
        {"Trimmed name", "(^_^)/"},
        {"Last line", "(o_o)"},
    };
    EXPECT_EQ(keptOf(parsed.rows), rows);
    EXPECT_EQ(parsed.lines, (std::vector<int>{2, 12, 13, 14}));
    const Problems expected = {
        "zib: /u/emoticons.tsv:5: no tab between name and code; the line is skipped",
        "zib: /u/emoticons.tsv:6: empty name; the line is skipped",
        "zib: /u/emoticons.tsv:7: empty code; the line is skipped",
        "zib: /u/emoticons.tsv:8: more than one tab; the line is skipped",
        "zib: /u/emoticons.tsv:9: not UTF-8; the line is skipped",
        "zib: /u/emoticons.tsv:10: a control character; the line is skipped",
        "zib: /u/emoticons.tsv:11: longer than 1024 bytes; the line is skipped",
    };
    EXPECT_EQ(problems, expected);

    problems.clear();
    parseUserTable(Entry::Kind::Acronym, "a.tsv", "TQM\n", problems);
    EXPECT_EQ(problems, Problems{"zib: a.tsv:1: no tab between acronym and meaning; the line "
                                 "is skipped"});
}

TEST(UserTables, AMissingFileIsNoErrorAndAnUnreadableOneIsReported) {
    const std::filesystem::path folder = freshTestFolder();
    std::filesystem::create_directories(folder / "emoticons.tsv");
    Problems problems;
    const UserTable missing =
        readUserTable(Entry::Kind::Acronym, (folder / "acronyms.tsv").string(), problems);
    EXPECT_TRUE(missing.rows.empty());
    EXPECT_EQ(problems, Problems{});
    const UserTable folderInstead =
        readUserTable(Entry::Kind::Emoticon, (folder / "emoticons.tsv").string(), problems);
    EXPECT_TRUE(folderInstead.rows.empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("emoticons.tsv: cannot be read"), std::string::npos) << problems[0];
    std::filesystem::remove_all(folder);
}

TEST(MergedCatalogs, PutTheUserRowsAfterTheBuiltInOnesThatStayAsTheyAre) {
    const UserTable emoticons = table(Entry::Kind::Emoticon, "e.tsv",
                                      "Gato feliz\t^._.^\n"
                                      "angel 1\t(a)\n"   // a built-in name, case aside
                                      "Ángel 2\tO:)\n"   // and accents aside
                                      "gato  FELIZ\tx\n" // an earlier user row
                                      "Oso\tʕ•ᴥ•ʔ\n");
    const UserTable acronyms = table(Entry::Kind::Acronym, "a.tsv",
                                     "TQM\tTe quiero mucho\n"
                                     "asap\tCuanto antes\n"
                                     "XD\tMe parto de risa\n"
                                     "NV\tNos vemos\n");
    Problems problems;
    const Catalogs tables = builtin();
    const Catalogs merged = mergeCatalogs(tables, emoticons, acronyms, problems);

    EXPECT_EQ(problems, (Problems{
                            "zib: e.tsv:2: \"angel 1\" is a built-in emoticon; the line is skipped",
                            "zib: e.tsv:3: \"Ángel 2\" is a built-in emoticon; the line is skipped",
                            "zib: e.tsv:4: \"gato  FELIZ\" is already on line 1; the line is "
                            "skipped",
                            "zib: a.tsv:2: \"asap\" is a built-in acronym; the line is skipped",
                        }));
    ASSERT_EQ(merged.builtinEmoticonCount, std::size_t(kEmoticonCount));
    ASSERT_EQ(merged.builtinAcronymCount, std::size_t(kAcronymCount));
    EXPECT_TRUE(std::equal(tables.emoticons.begin(), tables.emoticons.end(),
                           merged.emoticons.begin(), sameKeyAndCopied));
    EXPECT_EQ(keptOf(std::vector<Entry>(merged.emoticons.begin() + kEmoticonCount,
                                        merged.emoticons.end())),
              (std::vector<Kept>{{"Gato feliz", "^._.^"}, {"Oso", "ʕ•ᴥ•ʔ"}}));
    EXPECT_EQ(
        keptOf(std::vector<Entry>(merged.acronyms.begin() + kAcronymCount, merged.acronyms.end())),
        (std::vector<Kept>{
            {"TQM", "Te quiero mucho"}, {"XD", "Me parto de risa"}, {"NV", "Nos vemos"}}));

    // The built-in rows keep their order among themselves; every user row is in its place.
    const std::vector<int> &order = merged.meaningOrder;
    ASSERT_EQ(order.size(), merged.acronyms.size());
    std::vector<int> builtinOnly;
    std::copy_if(order.begin(), order.end(), std::back_inserter(builtinOnly),
                 [](int row) { return row < kAcronymCount; });
    EXPECT_EQ(builtinOnly, tables.meaningOrder);
    const std::vector<std::string> meanings = meaningsInOrder(merged);
    auto at = [&](int row) { return std::find(order.begin(), order.end(), row) - order.begin(); };
    for (const int row : {306, 307, 308}) {
        const std::size_t place = std::size_t(at(row));
        ASSERT_GT(place, 0u);
        EXPECT_LE(compareMeaningKeys(meaningKey(meanings[place - 1]), meaningKey(meanings[place])),
                  0)
            << meanings[place];
        EXPECT_LT(compareMeaningKeys(meaningKey(meanings[place]), meaningKey(meanings[place + 1])),
                  0)
            << meanings[place];
    }
    // Equal meanings stand in row order: the built-in "Nos vemos" rows (CU, CYA) first, so a
    // click on the meaning still copies the first row's acronym.
    EXPECT_EQ(at(54) + 1, at(59));
    EXPECT_EQ(at(59) + 1, at(308));
}

TEST(MergedCatalogs, WithoutUserRowsAreTheBuiltInOnes) {
    Problems problems;
    const Catalogs tables = builtin();
    const Catalogs merged = mergeCatalogs(tables, {}, {Entry::Kind::Acronym, "", {}, {}}, problems);
    EXPECT_EQ(keptOf(merged.emoticons), keptOf(tables.emoticons));
    EXPECT_EQ(keptOf(merged.acronyms), keptOf(tables.acronyms));
    EXPECT_EQ(merged.meaningOrder, tables.meaningOrder);
    EXPECT_EQ(problems, Problems{});
}

} // namespace

TEST(MergedCatalogs, EntriesSayWhatTheyCopyAndWhoseRowTheyAre) {
    Problems problems;
    const Catalogs catalogs = mergeCatalogs(
        builtin(), table(Entry::Kind::Emoticon, "e.tsv", "Gato\t^._.^\n"),
        table(Entry::Kind::Acronym, "a.tsv", "TQM\tTe quiero mucho\nZQX\tFrase inventada\n"),
        problems);
    ASSERT_EQ(problems, Problems{});
    const int userEmoticon = int(catalogs.builtinEmoticonCount);
    const int userAcronym = int(catalogs.builtinAcronymCount);
    const struct {
        Entry::Kind kind;
        int row;
        const char *spoken;
        bool usersOwn;
    } cases[] = {
        {Entry::Kind::Emoticon, 0, "Angel 1, (A)", false},
        {Entry::Kind::Picture, 0, ":-) cara sonriente", false},
        {Entry::Kind::Acronym, 20, "ASAP, Lo antes posible", false},
        {Entry::Kind::Meaning, 20, "Lo antes posible, ASAP", false},
        {Entry::Kind::Emoticon, userEmoticon, "Gato, ^._.^", true},
        {Entry::Kind::Acronym, userAcronym, "TQM, Te quiero mucho", true},
        {Entry::Kind::Acronym, userAcronym + 1, "ZQX, Frase inventada", true},
        {Entry::Kind::Meaning, userAcronym + 1, "Frase inventada, ZQX", true},
        // A meaning a built-in row has too copies the built-in acronym.
        {Entry::Kind::Meaning, userAcronym, "Te quiero mucho, LYL", false},
    };
    for (const auto &c : cases) {
        const Entry entry = entryFor(c.kind, c.row, catalogs);
        EXPECT_EQ(entry.spoken, c.spoken);
        EXPECT_EQ(entry.usersOwn, c.usersOwn) << c.spoken;
    }
}

// The indexes of a merge against a scan of its rows: meanings shared by several rows (built-in
// and user rows alike, and one that folds alike but is not the same text), a user row with a
// built-in meaning, a user emoticon with a built-in acronym's key.
TEST(MergedCatalogs, TheirIndexesFindWhatAScanOfTheRowsFinds) {
    Problems problems;
    const Catalogs catalogs = mergeCatalogs(
        builtin(), table(Entry::Kind::Emoticon, "e.tsv", "ASAP\t(asap)\nGato\t^._.^\n"),
        table(Entry::Kind::Acronym, "a.tsv",
              "ZZA\tLo antes posible\nZZB\tFrase compartida\nZZC\tFrase compartida\n"
              "ZZD\tfrase compartida\nzza\tOtra frase\n"),
        problems);
    ASSERT_EQ(problems.size(), 1u) << "zza is taken";
    const int zzb = int(catalogs.builtinAcronymCount) + 1;

    const auto &acronyms = catalogs.acronyms;
    for (const Entry &row : acronyms) {
        const auto first = std::find_if(acronyms.begin(), acronyms.end(),
                                        [&](const Entry &a) { return a.copied == row.copied; });
        EXPECT_EQ(search::firstRowWithMeaning(row.copied, catalogs), int(first - acronyms.begin()))
            << row.copied;
    }
    EXPECT_EQ(search::firstRowWithMeaning("Otra frase", catalogs), -1) << "a row left out";
    for (const Entry::Kind kind :
         {Entry::Kind::Emoticon, Entry::Kind::Picture, Entry::Kind::Acronym})
        for (const Entry &row : search::entries(kind, catalogs)) {
            const Entry recalled = recalledEntry(kept(row.key, row.copied), catalogs);
            EXPECT_EQ(recalled.kind, kind) << row.key;
            EXPECT_EQ(recalled.row, row.row) << row.key;
        }
    const Entry meaning = recalledEntry(kept("Frase compartida", "ZZC"), catalogs);
    EXPECT_EQ(meaning.kind, Entry::Kind::Meaning);
    EXPECT_EQ(meaning.row, zzb) << "a meaning copies the acronym of its first row";

    const struct {
        std::string key;
        std::optional<std::string_view> text;
    } copies[] = {
        {"frase compartida", "ZZB"},      {"Frase compartida\tZZC", "ZZC"},
        {"frase compartida\tZZD", "ZZD"}, {"Frase compartida\tZZD", std::nullopt},
        {"lo antes posible", "ASAP"},     {"ZZA", "Lo antes posible"},
        {"otra frase", std::nullopt},     {"zzb\tFrase compartida", std::nullopt},
    };
    for (const auto &c : copies)
        EXPECT_EQ(search::copyText(c.key, catalogs), c.text) << c.key;
    std::vector<int> shared;
    for (const search::Found &found : search::find("frase compartida", {}, catalogs))
        shared.push_back(found.entry->row);
    EXPECT_EQ(shared, (std::vector<int>{zzb, zzb + 1, zzb + 2}));
}
