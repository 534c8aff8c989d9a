// The one search over the codes, the acronyms and Unicode's emoji, as the window and
// zib --lookup run it: Spanish queries and what they must find first, the forgiving ranks, the
// forms with a skin tone, and the order as a query grows.

#include "catalogs/emoji.h"
#include "catalogs/emojisearch.h"
#include "catalogs/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using zib::search::Found;
using zib::search::Rank;

zib::search::Scope everything() {
    zib::search::Scope scope;
    scope.emoji = true;
    return scope;
}

// What each result copies, in order.
std::vector<std::string> copied(const std::vector<Found> &found) {
    std::vector<std::string> out;
    for (const Found &f : found)
        out.push_back(f.entry->copied);
    return out;
}

std::string listed(const std::vector<Found> &found) {
    std::string out;
    for (const Found &f : found)
        out += f.entry->key + " " + f.entry->copied + " (" + std::to_string(int(f.rank)) + ") | ";
    return out;
}

TEST(EmojiSearch, SpanishQueriesFindFirstWhatTheyName) {
    const struct {
        const char *query;
        std::vector<std::string> first; // the first results, by what they copy
        std::vector<std::string> among; // and these anywhere after them
    } cases[] = {
        // An emoticon's name and an emoji's keyword, exact: the emoticon first.
        {"corazón", {"(L)"}, {"❤️", "💔", "💕", "(U)"}},
        {"CORAZON", {"(L)"}, {"❤️"}},
        {"perro", {"🐶", "🐕"}, {"(&&)", "🦮"}},
        {"cara de perro", {"(&&)", "🐶"}, {}},
        {"Corazon rojo", {"❤️"}, {}},
        {"aureola", {"😇"}, {}},
        // Two words in either order.
        {"cara sonriente", {"☺️"}, {"🥲", "😄"}},
        {"sonriente cara", {}, {"☺️", "🥲", "😄"}},
        // One typo in a word of four letters or more.
        {"corazn", {"(L)", "(U)"}, {"❤️", "💔"}},
        {"sonrisas", {":-)", ":-}"}, {"😀"}},
        {"gatto", {"(@)"}, {"😺", "🐈"}},
        {"sonrinte cara", {"☺️"}, {}},
        // A tone form by its tone; its emoji without it.
        {"mano saludando", {"👋"}, {}},
        {"mano saludando: tono de piel medio", {"👋🏽"}, {}},
    };
    for (const auto &c : cases) {
        const std::vector<Found> found = zib::search::find(c.query, everything());
        const std::vector<std::string> texts = copied(found);
        SCOPED_TRACE(std::string(c.query) + ": " + listed(found));
        ASSERT_GE(texts.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + c.first.size()), c.first);
        for (const std::string &text : c.among)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

TEST(EmojiSearch, ForgivingRanksComeAfterEveryMatchOfTheQueryAsTyped) {
    const auto rankOf = [](const char *query, const std::string &text) -> std::optional<Rank> {
        for (const Found &f : zib::search::find(query, everything()))
            if (f.entry->copied == text)
                return f.rank;
        return std::nullopt;
    };
    EXPECT_EQ(rankOf("cara sonriente", "☺️"), Rank::Exact);
    EXPECT_EQ(rankOf("sonriente cara", "☺️"), Rank::AnyOrder);
    EXPECT_EQ(rankOf("corazn", "❤️"), Rank::OneTypo);
    EXPECT_EQ(rankOf("corazn", "(L)"), Rank::OneTypo);
    // A word found as it is typed is no typo: "baño" is a keyword, so the hands ("mano") and
    // the banks ("banco") one letter away stay out; so does "Pato" for "gato".
    EXPECT_EQ(rankOf("baño", "🛁"), Rank::Exact);
    EXPECT_EQ(rankOf("baño", "👋"), std::nullopt);
    EXPECT_EQ(rankOf("baño", "🏦"), std::nullopt);
    EXPECT_EQ(rankOf("gato", "(:V)"), std::nullopt);
    // Three letters are too few for a typo.
    EXPECT_EQ(rankOf("prro", "🐶"), Rank::OneTypo);
    EXPECT_EQ(rankOf("pro", "🐶"), std::nullopt);
}

TEST(EmojiSearch, AFormWithASkinToneOnlyWhereItsToneIsAsked) {
    const auto found = [](const char *query) {
        std::vector<int> emoji;
        for (const zib::emoji::FoundEmoji &f : zib::emoji::find(zib::match::Query(query)))
            emoji.push_back(f.index);
        return emoji;
    };
    const int wave = *zib::emoji::indexOf("👋");
    const int medium = zib::emoji::withTone(wave, zib::emoji::Tone::Medium);
    ASSERT_NE(medium, wave);
    EXPECT_EQ(found("mano saludando"), std::vector<int>{wave});
    const std::vector<int> byTone = found("medio mano saludando");
    EXPECT_NE(std::find(byTone.begin(), byTone.end(), medium), byTone.end());
    EXPECT_EQ(std::find(byTone.begin(), byTone.end(), wave), byTone.end());
    // Every form of every emoji with the tone's name, none without.
    const std::vector<int> medio = found("tono de piel medio");
    EXPECT_GT(medio.size(), 300u);
    for (const int index : medio)
        EXPECT_NE(zib::emoji::at(index).tone, zib::emoji::Tone::None) << zib::emoji::at(index).name;
}

TEST(EmojiSearch, EveryEmojiIsFoundByItsNameFoldedAsTheQueryIs) {
    // The names were folded when the tables were made; a query is folded as it is typed. Each
    // thirty-first emoji, its ASCII letters in capitals, tone forms among them.
    for (int index = 0; index < zib::emoji::count(); index += 31) {
        const zib::emoji::Emoji emoji = zib::emoji::at(index);
        std::string shouted(emoji.name);
        std::transform(shouted.begin(), shouted.end(), shouted.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; });
        const auto found = zib::emoji::find(zib::match::Query(shouted));
        const auto self = std::find_if(found.begin(), found.end(),
                                       [&](const auto &f) { return f.index == index; });
        ASSERT_NE(self, found.end()) << emoji.name;
        EXPECT_EQ(self->rank, Rank::Exact) << emoji.name;
    }
}

TEST(EmojiSearch, AResultKeepsItsPlaceAmongItsRankAsTheQueryGrows) {
    for (const std::string typed : {"corazon rojo", "sonrisas", "cara de perro", "perro cara"}) {
        std::map<std::pair<int, int>, std::pair<Rank, std::size_t>> before; // rank, place
        for (std::size_t length = 1; length <= typed.size(); ++length) {
            const std::string query = typed.substr(0, length);
            const std::vector<Found> found = zib::search::find(query, everything());
            std::map<std::pair<int, int>, std::pair<Rank, std::size_t>> now;
            for (std::size_t place = 0; place < found.size(); ++place) {
                now[{int(found[place].entry->kind), found[place].entry->row}] = {found[place].rank,
                                                                                 place};
                if (place > 0) {
                    ASSERT_LE(found[place - 1].rank, found[place].rank) << query;
                }
            }
            // Results whose ranks did not change stand in the same order: taken in their
            // order before, their places now only grow.
            std::vector<std::pair<std::size_t, std::size_t>> places; // before, now
            for (const auto &[entry, was] : before)
                if (const auto is = now.find(entry);
                    is != now.end() && is->second.first == was.first)
                    places.emplace_back(was.second, is->second.second);
            std::sort(places.begin(), places.end());
            for (std::size_t n = 1; n < places.size(); ++n)
                EXPECT_LT(places[n - 1].second, places[n].second) << query;
            before = std::move(now);
        }
    }
}

TEST(EmojiSearch, AnEmojiFoundIsAnEntryThatCopiesIt) {
    const std::vector<Found> found = zib::search::find("cara de perro", everything());
    ASSERT_GE(found.size(), 2u);
    const zib::Entry &dog = *found[1].entry;
    EXPECT_EQ(dog.kind, zib::Entry::Kind::Emoji);
    EXPECT_EQ(dog.key, "cara de perro");
    EXPECT_EQ(dog.copied, "🐶");
    EXPECT_EQ(zib::line(dog), zib::emoji::line(zib::emoji::at(dog.row)));
    EXPECT_EQ(dog.shown, "cara de perro → 🐶");
    // The same entry for every search that finds it.
    EXPECT_EQ(&zib::emoji::foundEntry(dog.row), &dog);
    // Without the emoji in scope, none.
    for (const Found &f : zib::search::find("cara de perro"))
        EXPECT_NE(f.entry->kind, zib::Entry::Kind::Emoji);
}

} // namespace
