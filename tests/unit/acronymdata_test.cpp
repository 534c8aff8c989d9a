/*
 * Checks the acronym table and the order in which its meanings are listed. The first tests compare
 * rows with copies written out here, the next bounds characters and lengths, and two more pin
 * which meanings and acronyms repeat, using groupRows to collect them. The last test sorts row
 * numbers with a Spanish collator through compareMeanings and expects kMeaningOrder to be the same
 * sequence. Row numbers tie these checks together, so inserting or moving a row can shift the
 * expected names, the fixed rows, the groups and the order at once.
 */
#include "catalogs/tables.h"
#include "text/utf8text.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace zib;

namespace {

using zib::kAcronymCount;
using zib::kAcronyms;

using Groups = std::map<std::string, std::vector<int>>;

// Maps each text that occurs more than once to the rows holding it, keyed by meaning or by
// acronym. Rows are visited in ascending order, so the lists come out sorted and can be compared
// directly with literals such as {54, 59}.
Groups groupRows(bool byMeaning) {
    Groups groups;
    for (int r = 0; r < kAcronymCount; ++r)
        groups[byMeaning ? kAcronyms[r].copied : kAcronyms[r].name].push_back(r);
    // The loop header has no increment because the body picks the next position: std::next for a
    // group that stays, the iterator returned by erase for a single row. Advancing an erased
    // iterator would be undefined.
    for (auto it = groups.begin(); it != groups.end();)
        it = it->second.size() > 1 ? std::next(it) : groups.erase(it);
    return groups;
}

// Row order of the acronym list, ten rows a line.
// One row a line, aligned.
// clang-format off
const char *const kExpectedAcronyms[] = {
    "!=", "::POOF::", "?", "?4U", ">U!", "2L8", "2U2", "404", "411", "4GM",
    "4RL?", "A/S/L?", "AAMOF", "AAYF", "ADN", "AFAICT", "AFAIK", "AFK", "AIUI", "AKA",
    "ASAP", "ASL", "ASLP", "ATM", "ATSL", "ATYS", "AWA", "B4", "B4N", "BAC",
    "BBL", "BBN", "BBS", "BCNU", "BD", "BF", "BFF", "BFN", "BIBO", "BIL",
    "BION", "BIOYIOP", "BLVMOT", "BME", "BOT", "BRB", "BTW", "BW", "BYTM", "CICO",
    "CMIIW", "CNP", "CRBT", "CRZ", "CU", "CUL", "CUS", "CWOT", "CYA", "CYA",
    "CYE", "CYO", "DBEYR", "DD", "DH", "DHYB", "DIKU", "DIY", "DL", "DL",
    "DQOTD", "DS", "DTRT", "DW", "DWB", "DYFI", "EAK", "EMSG", "EOD", "EOL",
    "EOM", "F2F", "FAQ", "FC", "FIL", "FITB", "FMTYEWTK", "FNB", "FOCL", "FOFL",
    "FTBOMH", "FTR", "FWIW", "FYA", "FYI", "G4U", "GA", "GA", "GAS", "GBH",
    "GE", "GF", "GFN", "GG", "GGP", "GI", "GICBTS", "GICNBY", "GIGO", "GIWISI",
    "GJ", "GL", "GM", "GM", "GMAB", "GMTA", "GN", "GOK", "GOL", "GR8",
    "GTRM", "GTSY", "H", "H&K", "HAGD", "HAGN", "HAND", "HF", "HH", "HH1/2KO",
    "HHIS", "HHSF", "HHVF", "HIG", "HO", "HOAS", "HT", "HTH", "IAC", "IAE",
    "IAG", "IAGW", "IANAL", "IAYF", "IC", "ICOCBW", "IDGI", "IDK", "IDNDT", "IDNK",
    "IHA", "IHU", "IIRC", "IK", "IKWUM", "ILU", "ILY", "ILUB", "IM", "IMO",
    "IMOT", "IMS", "INRS", "IOW", "IRL", "IRT", "IS", "ISO", "ISTM", "ISWYM",
    "ITIGBS", "ITMT", "ITYM", "IWALU", "J/K", "J4G", "JIC", "JK", "JLMK", "JMO",
    "JTLYK", "KHYF", "KIT", "KOTC", "KOTL", "KWIM", "L8", "L8R", "LDR", "LLTA",
    "LMK", "LOFL", "LSHMBH", "LTM", "LTNS", "LTR", "LULAB", "LULAS", "LUWAMH", "LY",
    "LY4E", "LYL", "M8", "ME2", "MIL", "MMA", "MMAMP", "MOO", "MorF", "MOSS",
    "MOTOS", "MTF", "MUSM", "MYOB", "N/T", "N2M", "N8KD", "NBD", "NE1", "NIFOC",
    "NLT", "NM", "NM", "NNITO", "NO1", "NP", "NRN", "NSISR", "NW", "OIC",
    "OMG", "OMOHOD", "ONNA", "OTTOMH", "PAW", "PITA", "PLZ", "PLZRD", "PM", "PMFJIB",
    "POS", "POS", "POV", "PPL", "PYSIMPY", "RESQ", "RL", "RT", "RW", "S/B",
    "SETE", "SIL", "SLY", "SNAFU", "SOB", "SOS", "SOT", "SSDD", "STPD", "STW",
    "SU", "SUAKM", "SUP", "SWAK", "SWDYWTTA", "SYS", "TA", "TAFN", "TBC", "TBH",
    "TC", "TCOY", "TGIF", "THX", "TIA", "TIC", "TLK2UL8R", "TMI", "TNT", "TNX",
    "TOH", "TOY", "TTYL", "TTYS", "TWIMC", "TYVM", "U2", "UAPITA", "UW", "W/O",
    "W8", "W8AM", "WAEFRD", "WAYD", "WAYDT", "WC", "WDALYIC", "WDMB", "WFM", "WIBNI",
    "WNDITWB", "WUF?", "XOXOXO", "YMBJ", "YVW", "YW",
};
// clang-format on
static_assert(std::size(kExpectedAcronyms) == 306);

// A second copy of the acronyms on purpose: nothing else notices one edited, lost or moved.
TEST(AcronymData, HoldsAllRowsWithAcronymsInRowOrder) {
    // Both sizes are fatal checks because the loop uses the count to index kAcronyms and
    // kExpectedAcronyms; the latter is held to 306 entries by the static_assert above.
    ASSERT_EQ(kAcronymCount, 306);
    ASSERT_EQ(std::size(kAcronyms), 306u);
    for (int r = 0; r < kAcronymCount; ++r) {
        // Null pointers stop the test here, while a wrong name below is only recorded, so one run
        // lists every row that differs.
        ASSERT_NE(kAcronyms[r].name, nullptr) << "row " << r;
        ASSERT_NE(kAcronyms[r].copied, nullptr) << "row " << r;
        EXPECT_STREQ(kAcronyms[r].name, kExpectedAcronyms[r]) << "row " << r;
    }
}

// A second copy of some rows on purpose: nothing else notices a meaning moved to another row.
TEST(AcronymData, FixedMeaningsStandAtTheirRows) {
    struct Case {
        int row;
        const char *acronym;
        const char *meaning;
    };
    // Repeated acronyms appear with both of their rows. Swapping the meanings of rows 68 and 69
    // would leave the name check above content, since both are "DL", but fails here.
    const Case cases[] = {
        {0, "!=", "Diferente"},
        {1, "::POOF::", "Adios (salir sala de chat)"},
        {2, "?", "¿como?"},
        {3, "?4U", "Una pregunta para ti"},
        {39, "BIL", "Cuñado"},
        {45, "BRB", "Tiempo para ir al baño"},
        {58, "CYA", "Cuida tu trasero"},
        {59, "CYA", "Nos vemos"},
        {68, "DL", "Enlace roto"},
        {69, "DL", "Descarga"},
        {75, "DYFI", "¿Lo encontraste"},
        {78, "EOD", "Fin de la discusión"},
        {96, "GA", "Sigue adelante"},
        {97, "GA", "Buenas tardes"},
        {112, "GM", "Buenos dias"},
        {113, "GM", "Buena movida"},
        {123, "H&K", "Besos y abrazos"},
        {144, "IC", "ya veo"},
        {192, "LSHMBH", "Riendome tanto que me duele el ombligo"},
        {202, "M8", "Compañero / amigo"},
        {208, "MorF", "¿Hombre o mujer?"},
        {212, "MUSM", "Te extraño mucho"},
        {221, "NM", "No te preocupes"},
        {222, "NM", "No mucho"},
        {240, "POS", "Padre vigilando"},
        {241, "POS", "Pedazo de m***a"},
        {251, "SIL", "Cuñada"},
        {289, "W/O", "Sin"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(kAcronyms[c.row].name, c.acronym) << "row " << c.row;
        EXPECT_STREQ(kAcronyms[c.row].copied, c.meaning) << "row " << c.row;
    }
}

TEST(AcronymData, CellsKeepTheirCharacterSetAndLength) {
    // The only characters beyond ASCII a meaning may hold. "Cuñado" passes, while an "á" would
    // fail, which is why "Adios" and "Buenos dias" stand without accents.
    const std::u32string allowedNonAscii = U"ñó¿";
    for (int r = 0; r < kAcronymCount; ++r) {
        const std::string acronym = kAcronyms[r].name;
        // This counts bytes, which equal characters here because the loop below admits ASCII only.
        // "?" sits at the lower limit and "::POOF::" at the upper one, with 8.
        EXPECT_GE(acronym.size(), 1u) << "row " << r;
        EXPECT_LE(acronym.size(), 8u) << "row " << r;
        for (char ch : acronym) {
            const bool alnum =
                (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
            // strchr would also find the terminating null, but a std::string built from a C string
            // cannot contain one.
            EXPECT_TRUE(alnum || std::strchr("!=:?&/>", ch) != nullptr)
                << "row " << r << " acronym " << acronym;
        }

        const std::string meaning = kAcronyms[r].copied;
        // Fatal, so that decodeUtf8 below is given valid input only.
        ASSERT_TRUE(isValidUtf8(meaning)) << "row " << r << " is not UTF-8";
        const std::u32string chars = decodeUtf8(meaning);
        // Lengths are counted in code points, not bytes: "Cuñado" is 6 here but 7 bytes long.
        // "Sin" meets the lower limit with 3 and the meaning of LSHMBH the upper one with 38.
        // These checks do not stop the test, so the blank check below must rule out an empty text
        // before calling front().
        EXPECT_GE(chars.size(), 3u) << "row " << r << ": " << meaning;
        EXPECT_LE(chars.size(), 38u) << "row " << r << ": " << meaning;
        for (char32_t cp : chars)
            EXPECT_TRUE(cp < 0x80 || allowedNonAscii.find(cp) != std::u32string::npos)
                << "row " << r << ": " << meaning;
        // The meaning search compares untrimmed text, so stray blanks would
        // leave a meaning that reads the same but matches nothing typed.
        EXPECT_FALSE(chars.empty() || chars.front() == U' ' || chars.back() == U' ')
            << "row " << r << ": '" << meaning << "'";
        // Blanks at the ends are covered above; this catches a doubled one between words.
        EXPECT_EQ(meaning.find("  "), std::string::npos) << "row " << r << ": " << meaning;
    }
}

// The whole map is compared, so a new accidental repeat fails as much as a lost one. If row 59
// were misspelled, "Nos vemos" would be left with row 54 alone, groupRows would drop it, and the
// maps would differ.
TEST(AcronymData, OnlyTheListedMeaningsAreShared) {
    const Groups expected = {
        {"Adios por ahora", {28, 31, 37}},  // B4N, BBN, BFN
        {"Nos vemos", {54, 59}},            // CU, CYA
        {"Nos vemos pronto", {56, 265}},    // CUS, SYS
        {"No te preocupes", {73, 221}},     // DW, NM
        {"Besos y abrazos", {123, 302}},    // H&K, XOXOXO
        {"No lo se", {147, 149}},           // IDK, IDNK
        {"Te amo", {155, 156, 199}},        // ILU, ILY, LY
        {"Lo siento", {161, 166}},          // IMS, IS
        {"Solo bromeaba", {174, 177}},      // J/K, JK
        {"Hazmelo saber", {178, 190}},      // JLMK, LMK
        {"Tarde / mas tarde", {186, 187}},  // L8, L8R
        {"No mucho", {215, 222}},           // N2M, NM
        {"Gracias", {273, 279}},            // THX, TNX
        {"Te hablo mas tarde", {276, 282}}, // TLK2UL8R, TTYL
        {"Eres bienvenido", {304, 305}},    // YVW, YW
    };
    EXPECT_EQ(groupRows(true), expected);
}

// Repeated acronyms are allowed only where the rows say different things; a repeat with the same
// meaning would be a duplicate entry.
TEST(AcronymData, OnlySixAcronymsRepeatEachWithDistinctMeanings) {
    const Groups expected = {
        {"CYA", {58, 59}},  {"DL", {68, 69}},   {"GA", {96, 97}},
        {"GM", {112, 113}}, {"NM", {221, 222}}, {"POS", {240, 241}},
    };
    const Groups actual = groupRows(false);
    EXPECT_EQ(actual, expected);
    for (const auto &[acronym, rows] : actual) {
        std::set<std::string> meanings;
        for (int r : rows)
            meanings.insert(kAcronyms[r].copied);
        // The set merges equal meanings, so two GA rows with one meaning would give 1 against 2
        // rows.
        EXPECT_EQ(meanings.size(), rows.size()) << acronym;
    }
}

} // namespace

namespace {

// The meanings list's order as a reader expects it: Spanish collation, case and accents
// aside and punctuation ignored, compared word by word, so a space sorts before any letter.
int compareMeanings(const QCollator &spanish, const QString &a, const QString &b) {
    const QStringList x = a.split(u' ', Qt::SkipEmptyParts);
    const QStringList y = b.split(u' ', Qt::SkipEmptyParts);
    // The first pair of words that differ decides. "A mi me funciona" goes before "Agacho la
    // cabeza avergonzado" because "A" is compared with "Agacho" alone, not with the letters that
    // follow the space.
    for (qsizetype i = 0; i < x.size() && i < y.size(); ++i)
        if (const int order = spanish.compare(x[i], y[i]))
            return order;
    // All shared words are equal, so the text with fewer words goes first: 2 words against 3 give
    // 0 - 1 = -1. Equal counts give 0, which leaves the tie to the stable sort.
    return int(x.size() > y.size()) - int(x.size() < y.size());
}

QString meaningOf(int row) {
    return QString::fromUtf8(kAcronyms[row].copied);
}

} // namespace

TEST(AcronymData, MeaningOrderIsTheCollatorsWithSpacesFirst) {
    // The locale is named outright so that the expected order does not depend on the settings of
    // the machine running the test.
    QCollator spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    spanish.setCaseSensitivity(Qt::CaseInsensitive);
    spanish.setIgnorePunctuation(true);

    std::vector<int> expected(kAcronymCount);
    // Starting from ascending row numbers is what makes ties predictable: rows 54 and 59 both read
    // "Nos vemos", and the stable sort keeps 54 first.
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return compareMeanings(spanish, meaningOf(a), meaningOf(b)) < 0;
    });
    // Comparing whole vectors covers length as well as order. As expected holds each row number
    // once, a row missing from or doubled in kMeaningOrder fails too.
    const std::vector<int> order(std::begin(kMeaningOrder), std::end(kMeaningOrder));
    std::string listing;
    // Breaks the line after every sixteenth number, so 306 rows give 19 full lines and a last one
    // of 2.
    for (size_t i = 0; i < expected.size(); ++i)
        listing += std::to_string(expected[i]) + (i % 16 == 15 ? ",\n" : ", ");
    // Equal meanings keep their row order, so the whole sequence is fixed.
    EXPECT_EQ(order, expected) << "kMeaningOrder should read:\n" << listing;

    // These pairs state the rules by hand. The comparison above takes its expectation from the
    // collator, so by itself it would accept whatever order the collator gives.
    const struct {
        const char *before;
        const char *after;
    } pairs[] = {
        {"A mi me funciona", "Agacho la cabeza avergonzado"}, // a space before a letter
        {"Cualquier dia de estos", "Cualquiera"},
        {"Callate", "¿como?"}, // "¿" and "?" ignored: among the words in C
        {"¿como?", "Cuida tu trasero"},
        {"Igualmente / a ti tambien", "Información"}, // "ó" as "o"
        {"Vete al diablo", "ya veo"},                 // case aside
    };
    // Finds the first place in the listed order that shows this meaning, or -1 when none does.
    auto position = [&](const char *meaning) {
        for (int i = 0; i < kAcronymCount; ++i)
            if (meaningOf(kMeaningOrder[i]) == QString::fromUtf8(meaning))
                return i;
        return -1;
    };
    for (const auto &p : pairs) {
        // A missing first text has to stop the test, since its -1 would be less than any found
        // position and pass the check below. A missing second text needs no such guard: nothing
        // from 0 up is less than -1.
        ASSERT_GE(position(p.before), 0) << p.before;
        EXPECT_LT(position(p.before), position(p.after)) << p.before << " / " << p.after;
    }
}
