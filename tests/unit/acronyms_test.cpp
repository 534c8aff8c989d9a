#include "catalogs/search.h"
#include "catalogs/tables.h"

#include <gtest/gtest.h>

using namespace zib;

// A meaning that several rows share copies the acronym of the first of them.
TEST(FirstRowWithMeaning, SharedMeaningsGiveTheAcronymOfTheLowestRow) {
    const struct {
        const char *meaning;
        const char *acronym;
    } meanings[] = {{"Adios por ahora", "B4N"},
                    {"Nos vemos", "CU"},
                    {"Nos vemos pronto", "CUS"},
                    {"No te preocupes", "DW"},
                    {"Besos y abrazos", "H&K"},
                    {"No lo se", "IDK"},
                    {"Te amo", "ILU"},
                    {"Lo siento", "IMS"},
                    {"Solo bromeaba", "J/K"},
                    {"Hazmelo saber", "JLMK"},
                    {"Tarde / mas tarde", "L8"},
                    {"No mucho", "N2M"},
                    {"Gracias", "THX"},
                    {"Te hablo mas tarde", "TLK2UL8R"},
                    {"Eres bienvenido", "YVW"},
                    {"Cuida tu trasero", "CYA"},
                    {"¿como?", "?"},
                    {"Sin", "W/O"}};
    for (const auto &m : meanings) {
        const int row = search::firstRowWithMeaning(m.meaning);
        ASSERT_GE(row, 0) << m.meaning;
        EXPECT_STREQ(kAcronyms[row].name, m.acronym) << m.meaning;
    }
}

TEST(FirstRowWithMeaning, EveryMeaningFindsARowAndOnlyExactTextMatches) {
    for (int row = 0; row < kAcronymCount; ++row) {
        const int first = search::firstRowWithMeaning(kAcronyms[row].copied);
        EXPECT_TRUE(first >= 0 && first <= row) << row;
    }
    for (const char *near : {"nos vemos", "Nos vemos ", "", "¿como"})
        EXPECT_EQ(search::firstRowWithMeaning(near), -1) << near;
}
