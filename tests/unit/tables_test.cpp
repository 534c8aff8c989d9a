#include "catalogs/tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace zib;

namespace {

std::string fileContents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A table as its data file holds it: the column titles, then one "name TAB copied" line a row.
std::string tsvOf(const char *titles, const TableRow *rows, int count) {
    std::string text = std::string(titles) + "\n";
    for (int n = 0; n < count; ++n)
        text.append(rows[n].name).append("\t").append(rows[n].copied).append("\n");
    return text;
}

std::uint64_t fnv1a(const std::string &bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

const struct {
    const char *file;
    const char *titles;
    const TableRow *rows;
    int count;
    std::size_t bytes;
    std::uint64_t digest; // of the table as the program held it before it was made from data/
} kTables[] = {
    {"emoticons.tsv", "name\tcode", kEmoticons, kEmoticonCount, 1473, 0x03a800be92c739bbu},
    {"pictures.tsv", "shows\tcode", kPictures, kPaletteCount, 1153, 0x68de47adcc76741cu},
    {"acronyms.tsv", "acronym\tmeaning", kAcronyms, kAcronymCount, 6907, 0x01f53f8d51495bcfu},
};

} // namespace

// The generated tables hold the data files' bytes, every escape undone: nothing lost or
// changed between a file and the program.
TEST(BuiltinTables, HoldTheirDataFilesByteForByte) {
    for (const auto &table : kTables) {
        const std::string file = fileContents(std::string(ZIB_DATA_DIR) + "/" + table.file);
        EXPECT_EQ(tsvOf(table.titles, table.rows, table.count), file) << table.file;
    }
}

// The tables are the ones the lists have always shown: a change to a data file is deliberate
// and updates its size and digest here.
TEST(BuiltinTables, AreTheTablesTheListsShow) {
    for (const auto &table : kTables) {
        const std::string tsv = tsvOf(table.titles, table.rows, table.count);
        EXPECT_EQ(tsv.size(), table.bytes) << table.file;
        EXPECT_EQ(fnv1a(tsv), table.digest) << table.file;
    }
}

// The order the generator computed is the one the meanings list shows.
TEST(BuiltinTables, MeaningOrderIsTheListsOrder) {
    const std::vector<int> shown = {
        298, 160, 284, 295, 122, 28,  31,  37,  1,   130, 256, 27,  26,  233, 252, 40,  102, 231,
        43,  108, 183, 184, 123, 302, 95,  110, 105, 113, 103, 111, 116, 100, 97,  112, 259, 261,
        260, 81,  145, 76,  2,   13,  202, 165, 51,  268, 50,  42,  172, 170, 14,  218, 194, 271,
        58,  270, 251, 39,  114, 301, 12,  288, 228, 44,  29,  249, 303, 83,  277, 5,   69,  90,
        216, 219, 275, 0,   22,  21,  11,  167, 138, 141, 23,  24,  164, 159, 163, 10,  205, 68,
        49,  38,  304, 305, 287, 267, 290, 291, 134, 135, 137, 258, 78,  80,  79,  87,  119, 243,
        273, 279, 272, 266, 274, 34,  283, 297, 278, 211, 72,  67,  178, 190, 254, 136, 208, 6,
        8,   132, 131, 128, 129, 70,  115, 17,  52,  20,  75,  257, 25,  153, 161, 166, 53,  182,
        121, 89,  88,  168, 193, 48,  36,  77,  158, 238, 41,  280, 207, 209, 210, 171, 47,  234,
        285, 86,  189, 248, 224, 62,  217, 162, 65,  299, 226, 225, 146, 147, 149, 220, 74,  215,
        222, 223, 227, 142, 73,  221, 7,   54,  59,  61,  55,  56,  265, 101, 35,  300, 213, 150,
        230, 232, 229, 109, 240, 91,  93,  269, 94,  139, 241, 281, 239, 9,   244, 46,  236, 237,
        15,  176, 92,  82,  242, 293, 294, 262, 126, 133, 127, 124, 125, 16,  206, 63,  64,  71,
        296, 188, 195, 85,  245, 60,  192, 185, 181, 154, 18,  263, 152, 292, 173, 96,  289, 214,
        253, 255, 174, 177, 117, 179, 180, 175, 118, 250, 204, 84,  19,  186, 187, 143, 155, 156,
        199, 157, 200, 66,  151, 212, 276, 282, 196, 197, 198, 201, 104, 45,  247, 98,  191, 140,
        286, 235, 99,  57,  3,   106, 107, 4,   246, 120, 30,  32,  264, 33,  144, 169, 148, 203,
    };
    EXPECT_EQ(std::vector<int>(std::begin(kMeaningOrder), std::end(kMeaningOrder)), shown);
}
