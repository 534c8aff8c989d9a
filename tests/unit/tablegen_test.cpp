/*
 * Checks the table generator from two sides: its functions for reading, escaping and ordering are
 * called on strings in memory, then the built program is run through the shell on real files.
 * readTable gets the path for its messages, with the contents and the table's rules beside it, and
 * gives either rows or one error naming the line. The last test ties the two together: a row that
 * readTable refuses must end the program with status 1 and no output, and with that row mended
 * both files must appear.
 */
#include "tablegen/tablegen.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

using namespace zib::tablegen;
namespace fs = std::filesystem;

namespace {

// A file of the emoticon table: its column titles, then lines.
std::string emoticonFile(const std::string &lines) {
    return "name\tcode\n" + lines;
}

} // namespace

TEST(TableFiles, ReadTheirRowsAsTheyAre) {
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(readTable("e.tsv", emoticonFile("Angel 1\t(A)\nCara de perro\t(&&)\n"),
                          kEmoticonRules, rows, error))
        << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "Cara de perro");
    EXPECT_EQ(rows[1].copied, "(&&)");
    // No newline after the last row is no fault.
    ASSERT_TRUE(readTable("e.tsv", emoticonFile("Guiño\t;-)"), kEmoticonRules, rows, error));
    // The vector still held the two rows of the first call, so finding this row at 0 shows that a
    // reading replaces the rows it is handed and does not append to them.
    EXPECT_EQ(rows.at(0).name, "Guiño");
}

// Each fault stops the reading at its line, named with the file as a compiler names it.
TEST(TableFiles, RefuseAMalformedRowNamingItsLine) {
    // Whole messages are compared, so a case also fixes which check speaks: a blank line is told
    // as one field of two, not as an empty field. C2 85 is well-formed UTF-8 for U+0085 and so
    // fails as a control character, while the overlong C0 AF fails as UTF-8.
    const struct {
        const char *what;
        std::string contents;
        const TableRules &rules;
        const char *error;
    } cases[] = {
        {"titles", "nombre\tcodigo\nAngel\t(A)\n", kEmoticonRules,
         "t.tsv:1: the first line must be the column titles \"name\tcode\" (a tab between them)"},
        {"no tab", emoticonFile("Angel\t(A)\nBeso :-*\n"), kEmoticonRules,
         "t.tsv:3: 2 fields expected, found 1"},
        {"two tabs", emoticonFile("Beso\t:-*\tx\n"), kEmoticonRules,
         "t.tsv:2: 2 fields expected, found 3"},
        {"blank line", emoticonFile("Angel\t(A)\n\nBeso\t:-*\n"), kEmoticonRules,
         "t.tsv:3: 2 fields expected, found 1"},
        {"empty name", emoticonFile("\t(A)\n"), kEmoticonRules, "t.tsv:2: an empty field"},
        {"empty code", emoticonFile("Angel\t\n"), kEmoticonRules, "t.tsv:2: an empty field"},
        {"blank", emoticonFile("Angel \t(A)\n"), kEmoticonRules,
         "t.tsv:2: a blank at the end of a field"},
        {"carriage return", emoticonFile("Angel\t(A)\r\n"), kEmoticonRules,
         "t.tsv:2: a control character"},
        {"C1 control", emoticonFile("Angel\t(A)\xC2\x85\n"), kEmoticonRules,
         "t.tsv:2: a control character"},
        {"not UTF-8", emoticonFile("Gui\xF1o\t;-)\n"), kEmoticonRules, "t.tsv:2: not UTF-8"},
        {"overlong", emoticonFile("Angel\t\xC0\xAF\n"), kEmoticonRules, "t.tsv:2: not UTF-8"},
        {"name again, case and accents aside", emoticonFile("Guiño\t;-)\nGUINO\t;)\n"),
         kEmoticonRules, "t.tsv:3: the name \"GUINO\" is already taken"},
        {"picture shown twice", "shows\tcode\ncara\t:-)\nCara\t:-(\n", kPictureRules,
         "t.tsv:3: the name \"Cara\" is already taken"},
        {"picture code twice", "shows\tcode\ncara\t:-)\nsonrisa\t:-)\n", kPictureRules,
         "t.tsv:3: the code \":-)\" is already taken"},
        {"acronym row twice", "acronym\tmeaning\nCU\tNos vemos\nCU\tnos vemos\n", kAcronymRules,
         "t.tsv:3: the row is there already"},
        {"no rows", emoticonFile(""), kEmoticonRules, "t.tsv:1: no rows"},
    };
    for (const auto &c : cases) {
        std::vector<Row> rows;
        std::string error;
        EXPECT_FALSE(readTable("t.tsv", c.contents, c.rules, rows, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // Where rows may share an acronym or a meaning, only the same row twice is a fault.
    std::vector<Row> rows;
    std::string error;
    EXPECT_TRUE(readTable("t.tsv", "acronym\tmeaning\nCU\tNos vemos\nCYA\tNos vemos\nCU\tCuida\n",
                          kAcronymRules, rows, error))
        << error;
}

TEST(TableFiles, LiteralsEscapeWhatACompilerWouldReadOtherwise) {
    EXPECT_EQ(literal("(&&)"), "\"(&&)\"");
    // The result is source text with its outer quotes: of the nine characters given, the backslash
    // and the two quotes each gain a backslash, which with the outer quotes makes fourteen.
    EXPECT_EQ(literal("\\_(\"x\")_/"), "\"\\\\_(\\\"x\\\")_/\"");
    // "?" escaped, so that no two of them start a trigraph a compiler warns of.
    EXPECT_EQ(literal("?\?=1"), "\"\\?\\?=1\"");
    // An octal escape always has three digits, so a digit after it stays a digit.
    EXPECT_EQ(literal("ñ0"), "\"\\303\\2610\"");
}

TEST(TableFiles, MeaningsAreOrderedAsTheListShowsThem) {
    const std::vector<Row> acronyms = {{"Z", "Zoo"},  {"B", "¿Como?"}, {"A", "Cómo"},
                                       {"C", "A mi"}, {"D", "Agacho"}, {"E", "Como"}};
    // The result lists row numbers: A mi (3) comes before Agacho (4) because a blank sorts before
    // a letter, ¿Como? (1) and Como (5) keep row order with the marks disregarded, and Cómo (2)
    // follows them for its accent alone.
    EXPECT_EQ(meaningOrder(acronyms), (std::vector<int>{3, 4, 1, 5, 2, 0}));
}

// The build runs the generator: a malformed row makes it fail with file:line, and it leaves
// no table behind for the build to go on with.
TEST(TableGenerator, FailsOnAMalformedRowAndWritesNothing) {
    const fs::path folder = freshTestFolder();
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
    // before the generator is started.
    const auto write = [&](const char *name, const std::string &contents) {
        std::ofstream(folder / name, std::ios::binary) << contents;
        return (folder / name).string();
    };
    const std::string emoticons = write("emoticons.tsv", emoticonFile("Angel\t(A)\nBeso\n"));
    const std::string pictures = write("pictures.tsv", "shows\tcode\ncara\t:-)\n");
    const std::string acronyms = write("acronyms.tsv", "acronym\tmeaning\nCU\tNos vemos\n");
    const fs::path header = folder / "tables.h", source = folder / "tables.cpp";
    const auto run = [&](const std::string &emoticonPath, std::string &stderrText) {
        const std::string command = std::string(ZIB_TABLEGEN) + " " + emoticonPath + " " +
                                    pictures + " " + acronyms + " " + header.string() + " " +
                                    source.string() + " 2>" + (folder / "stderr").string();
        // system gives a wait status, not an exit code (an exit with 1 arrives as 256 on Linux),
        // so the macros below take it apart; -1 stands for an end other than an exit, such as a
        // signal.
        const int status = std::system(command.c_str());
        std::ifstream in(folder / "stderr");
        std::getline(in, stderrText);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string message;
    EXPECT_EQ(run(emoticons, message), 1);
    EXPECT_EQ(message, emoticons + ":3: 2 fields expected, found 1");
    EXPECT_FALSE(fs::exists(header));
    EXPECT_FALSE(fs::exists(source));

    // Overwrites the same path, so emoticons still names it and the mended row is all that differs
    // from the failed run.
    write("emoticons.tsv", emoticonFile("Angel\t(A)\nBeso\t:-*\n"));
    EXPECT_EQ(run(emoticons, message), 0) << message;
    std::ifstream generated(header);
    const std::string text((std::istreambuf_iterator<char>(generated)), {});
    EXPECT_NE(text.find("inline constexpr int kEmoticonCount = 2;"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(source));
}
