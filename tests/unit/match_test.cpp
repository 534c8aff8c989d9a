// The matcher under the search: the whole query in a field, the words of a query in any
// order, one typo in a word, on folded UTF-8.

#include "text/match.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zib::match::Rank;

std::optional<Rank> forgiving(const char *typed, std::vector<std::string_view> fields) {
    const zib::match::Query query(typed);
    return zib::match::forgivingRank(query, fields.data(), fields.size());
}

TEST(Match, OneEditIsOneCodePointChangedAddedDroppedOrTwoSwapped) {
    const struct {
        const char *a, *b;
        bool within;
    } cases[] = {
        {"corazon", "corazon", true},
        {"corazn", "corazon", true},     // dropped
        {"sonrisas", "sonrisa", true},   // added at the end
        {"xcorazon", "corazon", true},   // added at the start
        {"corazin", "corazon", true},    // changed
        {"coraozn", "corazon", true},    // neighbours swapped
        {"ocrazon", "corazon", true},    // the first two swapped
        {"corazno", "corazon", true},    // the last two swapped
        {"corzoan", "corazon", false},   // two apart
        {"carozon", "corazon", false},   // swapped, not neighbours
        {"corazones", "corazon", false}, // two added
        {"cxrazxn", "corazon", false},   // two changed
        {"aa", "a", true},
        {"aba", "a", false},
        {"", "a", true},
        {"", "ab", false},
        // Code points, not bytes: ñ and ü are two bytes each, the emoji four.
        {"n\xC3\xB1o", "nno", true},
        {"\xC3\xB1\xC3\xBC", "\xC3\xBC\xC3\xB1", true},
        {"\xC3\xB1\xC3\xBC", "\xC3\xB1", true},
        {"a\xF0\x9F\x90\xB6"
         "b",
         "ab", true},
        {"a\xF0\x9F\x90\xB6"
         "b",
         "a\xF0\x9F\x90\xB1"
         "b",
         true},
        {"\xC3\xB1\xC3\xB1", "nn", false}, // two changed, though each is a byte longer
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zib::match::withinOneEdit(c.a, c.b), c.within) << c.a << " / " << c.b;
        EXPECT_EQ(zib::match::withinOneEdit(c.b, c.a), c.within) << c.b << " / " << c.a;
    }
}

TEST(Match, TheWholeQueryInAFieldRanksByWhereItIs) {
    const struct {
        const char *field, *query;
        std::optional<Rank> rank;
    } cases[] = {
        {"cara de perro", "cara de perro", Rank::Exact},
        {"cara de perro", "cara", Rank::Prefix},
        {"cara de perro", "perro", Rank::WordPrefix},
        {"cara de perro", "perr", Rank::WordPrefix},
        {"cara de perro", "erro", Rank::Substring},
        // A later place where a word starts counts, not only the first one found.
        {"perro y pe", "pe", Rank::Prefix},
        {"superperro perro", "perro", Rank::WordPrefix},
        {"(l)", "l", Rank::WordPrefix},
        {"cara de perro", "perro cara", std::nullopt},
        {"cara de perro", "", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zib::match::rankInField(c.field, c.query), c.rank) << c.field << " / " << c.query;
}

TEST(Match, WordsInAnyOrderThenOneTypoInAWordOfFourLettersOrMore) {
    const std::vector<std::string_view> smiling = {"cara sonriente", "feliz", "sonrisa"};
    const std::vector<std::string_view> heart = {"corazon rojo", "corazon", "amor"};
    const struct {
        const char *typed;
        std::vector<std::string_view> fields;
        std::optional<Rank> rank;
    } cases[] = {
        {"sonriente cara", smiling, Rank::AnyOrder},
        {"Sonriente  CARA", smiling, Rank::AnyOrder},
        {"son car", smiling, Rank::AnyOrder},
        // Words of different fields together.
        {"feliz cara", smiling, Rank::AnyOrder},
        {"corazn", heart, Rank::OneTypo},
        {"coraz\xC3\xB3n rojx", heart, Rank::OneTypo},
        {"sonrisas", smiling, Rank::OneTypo},
        {"rojo corazn", heart, Rank::OneTypo},
        // A typo in each word: each word is forgiven its own.
        {"sonrinte crara", smiling, Rank::OneTypo},
        // Three letters are too few to forgive; two typos in one word are too many.
        {"amr", heart, std::nullopt},
        {"roj coraz", heart, Rank::AnyOrder},
        // One word that starts a word is no forgiving match: the whole query ranks it, or
        // what surrounds the word is not there.
        {"roj", heart, std::nullopt},
        {"(rojo)", heart, std::nullopt},
        {"(rojx)", heart, Rank::OneTypo},
        {"rjo", heart, std::nullopt},
        {"crzon", heart, std::nullopt},
        // Every word must be found.
        {"cara triste", smiling, std::nullopt},
        // A typo is forgiven against a whole word, not against the start of one.
        {"corax", heart, std::nullopt},
        {"corazonxx", heart, std::nullopt},
        // No words: punctuation alone.
        {":-)", smiling, std::nullopt},
        {"", smiling, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(forgiving(c.typed, c.fields), c.rank) << c.typed;
}

} // namespace
