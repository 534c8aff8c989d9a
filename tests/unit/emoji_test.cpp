// The emoji tables as built: Unicode's list in CLDR order with Spanish names, and the emoji of
// each emoticon and picture, checked against Debian's emoji-test.txt read here on its own.

#include "catalogs/emoji.h"
#include "catalogs/search.h"
#include "catalogs/searchresults.h"
#include "catalogs/tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace zib;

namespace {

// The fully-qualified emoji of emoji-test.txt in its order: the comment of each line gives
// the emoji itself.
const std::vector<std::string> &fullyQualifiedInFileOrder() {
    static const std::vector<std::string> emoji = [] {
        std::vector<std::string> found;
        std::ifstream in(ZIB_EMOJI_TEST);
        // "1F607 ; fully-qualified # 😇 E1.0 smiling face with halo"
        for (std::string line; std::getline(in, line);) {
            const std::size_t status = line.find("; fully-qualified");
            const std::size_t comment = line.find("# ", status);
            if (line.empty() || line[0] == '#' || status == std::string::npos ||
                comment == std::string::npos)
                continue;
            const std::size_t start = comment + 2;
            found.push_back(line.substr(start, line.find(' ', start) - start));
        }
        return found;
    }();
    return emoji;
}

} // namespace

TEST(EmojiTable, HoldsEveryFullyQualifiedEmojiInCldrOrder) {
    const std::vector<std::string> &expected = fullyQualifiedInFileOrder();
    // The file's own count, in its closing summary, is 3655 for Unicode 15.0.
    ASSERT_EQ(expected.size(), 3655u);
    ASSERT_EQ(emoji::count(), 3655);
    for (int n = 0; n < emoji::count(); ++n) {
        const emoji::Emoji e = emoji::at(n);
        ASSERT_EQ(e.text, expected[std::size_t(n)]) << "at " << n;
        EXPECT_FALSE(e.name.empty()) << e.text << " has no Spanish name";
        EXPECT_EQ(emoji::indexOf(e.text), n) << e.text;
    }
    EXPECT_EQ(emoji::at(0).group, emoji::Group::SmileysAndEmotion);
    EXPECT_EQ(emoji::at(emoji::count() - 1).group, emoji::Group::Flags);
    EXPECT_EQ(emoji::indexOf("❤"), std::nullopt) << "without U+FE0F it is not fully-qualified";
}

TEST(EmojiTable, NamesAndKeywordsComeFromCldrInSpanish) {
    const struct {
        const char *emoji, *name, *keyword;
        emoji::Group group;
    } cases[] = {
        {"😇", "cara sonriendo con aureola", "ángel", emoji::Group::SmileysAndEmotion},
        {"❤️", "corazón rojo", "corazón", emoji::Group::SmileysAndEmotion},
        {"🐶", "cara de perro", "perro", emoji::Group::AnimalsAndNature},
        {"👋🏽", "mano saludando: tono de piel medio", "tono de piel medio",
         emoji::Group::PeopleAndBody},
        {"🇪🇸", "Bandera: España", "Bandera", emoji::Group::Flags},
        // Named by data/emojinames.tsv, and its tone forms from that name.
        {"🩷", "corazón rosa", "rosa", emoji::Group::SmileysAndEmotion},
        {"🫷🏿", "mano empujando hacia la izquierda: tono de piel oscuro", "empujar",
         emoji::Group::PeopleAndBody},
    };
    for (const auto &c : cases) {
        const auto index = emoji::indexOf(c.emoji);
        ASSERT_TRUE(index) << c.emoji;
        const emoji::Emoji e = emoji::at(*index);
        EXPECT_EQ(e.name, c.name);
        const std::vector<std::string_view> keywords = emoji::keywordsOf(e);
        EXPECT_NE(std::find(keywords.begin(), keywords.end(), c.keyword), keywords.end())
            << c.emoji << " lacks " << c.keyword << " in " << e.keywords;
        EXPECT_EQ(std::find(keywords.begin(), keywords.end(), e.name), keywords.end())
            << "the name is no keyword of its own";
        EXPECT_EQ(e.group, c.group) << c.emoji;
    }
    EXPECT_EQ(emoji::groupName(emoji::Group::FoodAndDrink), "Comida y bebida");
}

TEST(EmojiTable, LinksEachEmojiToItsSkinToneForms) {
    const int wave = *emoji::indexOf("👋");
    EXPECT_EQ(emoji::at(wave).tone, emoji::Tone::None);
    EXPECT_EQ(emoji::at(wave).toneForms, 5);
    EXPECT_EQ(emoji::at(emoji::withTone(wave, emoji::Tone::Dark)).text, "👋🏿");
    EXPECT_EQ(emoji::at(emoji::withTone(wave, emoji::Tone::Light)).base, wave);
    EXPECT_EQ(emoji::withTone(*emoji::indexOf("👋🏻"), emoji::Tone::None), wave);

    const int angel = *emoji::indexOf("😇");
    EXPECT_EQ(emoji::at(angel).toneForms, 0);
    EXPECT_EQ(emoji::withTone(angel, emoji::Tone::Medium), angel);

    // Two people: five forms of one tone and twenty of two, the uniform ones found by tone.
    const int handshake = *emoji::indexOf("🤝");
    EXPECT_EQ(emoji::at(handshake).toneForms, 25);
    EXPECT_EQ(emoji::at(emoji::withTone(handshake, emoji::Tone::Medium)).text, "🤝🏽");
    const int mixed = *emoji::indexOf("🫱🏻‍🫲🏿");
    EXPECT_EQ(emoji::at(mixed).tone, emoji::Tone::Mixed);
    EXPECT_EQ(emoji::at(mixed).base, handshake);

    // Every tone form points back to an emoji without tone whose forms include it.
    for (int n = 0; n < emoji::count(); ++n) {
        const emoji::Emoji e = emoji::at(n);
        if (e.tone == emoji::Tone::None)
            continue;
        const emoji::Emoji base = emoji::at(e.base);
        ASSERT_EQ(base.tone, emoji::Tone::None) << e.text;
        ASSERT_LE(n, base.index + base.toneForms) << e.text;
    }
}

TEST(CodeEmoji, EveryEmoticonAndPictureHasAFullyQualifiedEmojiOrAReason) {
    const std::vector<std::string> &listed = fullyQualifiedInFileOrder();
    const std::set<std::string> fullyQualified(listed.begin(), listed.end());
    const auto check = [&](const emoji::CodeEmoji &code, const std::string &what) {
        if (code.emoji.empty()) {
            EXPECT_FALSE(code.why.empty()) << what << " has no emoji and no reason";
        } else {
            EXPECT_TRUE(fullyQualified.count(std::string(code.emoji)))
                << what << ": " << code.emoji << " is not fully-qualified";
        }
    };
    for (int row = 0; row < kEmoticonCount; ++row)
        check(emoji::emoticonEmoji(row), kEmoticons[row].name);
    for (int index = 0; index < kPaletteCount; ++index)
        check(emoji::pictureEmoji(index), "picture " + std::to_string(index));
    EXPECT_TRUE(emoji::emoticonEmoji(kEmoticonCount).emoji.empty()) << "past the end: none";
}

TEST(CodeEmoji, FollowTheRowsOfTheirTables) {
    const auto emoticonRow = [](std::string_view name) {
        for (int row = 0; row < kEmoticonCount; ++row)
            if (kEmoticons[row].name == name)
                return row;
        return -1;
    };
    EXPECT_EQ(emoji::emoticonEmoji(emoticonRow("Angel 1")).emoji, "😇");
    EXPECT_EQ(emoji::emoticonEmoji(emoticonRow("Corazon")).emoji, "❤️");
    EXPECT_EQ(emoji::emoticonEmoji(emoticonRow("Cara de perro")).emoji, "🐶");
    EXPECT_EQ(emoji::emoticonEmoji(emoticonRow("Homero Simpson")).emoji, "");
    EXPECT_EQ(emoji::emoticonEmoji(emoticonRow("Vaso de martini")).emoji, "🍸");
    for (int index = 0; index < kPaletteCount; ++index)
        if (std::string_view(kPictures[index].copied) == "(L)") {
            EXPECT_EQ(emoji::pictureEmoji(index).emoji, "❤️");
        }
    EXPECT_EQ(emoji::pictureEmoji(kPaletteCount - 1).emoji, "🤐");
}

// The keys of --list emoji and --copy: the Spanish name, case and accents aside, or the line.
TEST(EmojiKeys, ANameOrItsLineGivesTheEmoji) {
    const emoji::Emoji angel = emoji::at(*emoji::indexOf("😇"));
    EXPECT_EQ(emoji::line(angel), "cara sonriendo con aureola\t😇");
    const struct {
        const char *key;
        std::optional<std::string_view> emoji;
    } cases[] = {
        {"cara sonriendo con aureola", "😇"},
        {"  CARA sonriendo con AUREOLA ", "😇"},
        {"corazon rojo", "❤️"},
        {"cara sonriendo con aureola\t😇", "😇"},
        {"mano saludando: tono de piel oscuro\t👋🏿", "👋🏿"},
        {"cara sonriendo con aureola\t😀", std::nullopt}, // a line no listing printed
        {"cara sonriendo con", std::nullopt},
        {"ángel", std::nullopt}, // a keyword is no key
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(emoji::copyText(c.key), c.emoji) << c.key;
}

// What a click copies in each "Copiar como" choice, and how the entry's line and what a
// screen reader says name its emoji.
namespace {

Entry emoticonNamed(std::string_view name) {
    for (const Entry &entry : search::builtinCatalogs().emoticons)
        if (entry.key == name)
            return entry;
    ADD_FAILURE() << "no emoticon is named " << name;
    return Entry{};
}

} // namespace

TEST(CopyAs, EveryChoiceCopiesTheCodeTheEmojiOrBothWhereThereIsAnEmoji) {
    const Catalogs &catalogs = search::builtinCatalogs();
    Entry usersOwn = emoticonNamed("Beso");
    usersOwn.usersOwn = true;
    const struct {
        Entry entry;
        std::string code, emoji, both;
    } cases[] = {
        {emoticonNamed("Beso"), ":-*", "😘", ":-* 😘"},
        {catalogs.pictures[22], "(L)", "❤️", "(L) ❤️"},
        // Two rows that share a code keep their own emoji.
        {emoticonNamed("Contar secretos"), ":-*", "🤫", ":-* 🤫"},
        {catalogs.acronyms[20], "Lo antes posible", "Lo antes posible", "Lo antes posible"},
        {entryFor(Entry::Kind::Meaning, 20, catalogs), "ASAP", "ASAP", "ASAP"},
        {usersOwn, ":-*", ":-*", ":-*"},
        {emoji::entryOf(*emoji::indexOf("🐶")), "🐶", "🐶", "🐶"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.key);
        EXPECT_EQ(emoji::copiedAs(c.entry, CopyAs::Code, emoji::Tone::None), c.code);
        EXPECT_EQ(emoji::copiedAs(c.entry, CopyAs::Emoji, emoji::Tone::None), c.emoji);
        EXPECT_EQ(emoji::copiedAs(c.entry, CopyAs::Both, emoji::Tone::None), c.both);
    }
    // Emoticons whose meaning no emoji has copy their code.
    for (int row = 0; row < int(catalogs.builtinEmoticonCount); ++row) {
        if (emoji::emoticonEmoji(row).emoji.empty()) {
            EXPECT_EQ(emoji::copiedAs(catalogs.emoticons[std::size_t(row)], CopyAs::Emoji,
                                      emoji::Tone::None),
                      catalogs.emoticons[std::size_t(row)].copied);
        }
    }

    const Entry heart = emoji::namingEmoji(catalogs.pictures[22]);
    EXPECT_EQ(heart.spoken, "(L) ❤️ " + catalogs.pictures[22].spoken.substr(4));
    EXPECT_EQ(heart.shown, catalogs.pictures[22].shown + " ❤️");
    const Entry kiss = emoji::namingEmoji(emoticonNamed("Beso"));
    EXPECT_EQ(kiss.spoken, "Beso, :-* 😘");
    EXPECT_EQ(kiss.shown, "Beso \u2192 :-* 😘");
    EXPECT_EQ(emoji::namingEmoji(catalogs.acronyms[20]).spoken, catalogs.acronyms[20].spoken);
    const Entry dog = emoji::entryOf(*emoji::indexOf("🐶"));
    EXPECT_EQ(dog.key, "cara de perro");
    EXPECT_EQ(emoji::namingEmoji(dog).spoken, dog.spoken);
}

TEST(KeptTone, TheEmojiThatTakeOneAreCopiedWithIt) {
    const Catalogs &catalogs = search::builtinCatalogs();
    const auto emojiEntry = [](std::string_view text) {
        return emoji::entryOf(*emoji::indexOf(text));
    };
    const struct {
        Entry entry;
        emoji::Tone tone;
        std::string emoji, both;
    } cases[] = {
        {emojiEntry("👋"), emoji::Tone::Medium, "👋🏽", "👋🏽"},
        {emojiEntry("👋"), emoji::Tone::Dark, "👋🏿", "👋🏿"},
        {emojiEntry("👋"), emoji::Tone::None, "👋", "👋"},
        // A form with a tone of its own is copied as it is, whatever tone is kept.
        {emojiEntry("👋🏻"), emoji::Tone::Medium, "👋🏻", "👋🏻"},
        {emojiEntry("🫱🏻‍🫲🏿"), emoji::Tone::Dark, "🫱🏻‍🫲🏿",
         "🫱🏻‍🫲🏿"},
        // Two people: the form with the tone throughout.
        {emojiEntry("🤝"), emoji::Tone::Medium, "🤝🏽", "🤝🏽"},
        // Mixed is no tone of the user's: as withTone, the emoji without tone.
        {emojiEntry("🤝"), emoji::Tone::Mixed, "🤝", "🤝"},
        {emojiEntry("😇"), emoji::Tone::Medium, "😇", "😇"},
        // A code's emoji takes the tone; the code itself stays.
        {emoticonNamed("Pulgar hacia arriba"), emoji::Tone::MediumDark, "👍🏾", "(Y) 👍🏾"},
        {catalogs.pictures[13], emoji::Tone::Light, "👍🏻", "(Y) 👍🏻"},
        {emoticonNamed("Beso"), emoji::Tone::Dark, "😘", ":-* 😘"},
        {catalogs.acronyms[20], emoji::Tone::Dark, "Lo antes posible", "Lo antes posible"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.key + " " + std::to_string(int(c.tone)));
        EXPECT_EQ(emoji::copiedAs(c.entry, CopyAs::Emoji, c.tone), c.emoji);
        EXPECT_EQ(emoji::copiedAs(c.entry, CopyAs::Both, c.tone), c.both);
        EXPECT_EQ(emoji::copiedAs(c.entry, CopyAs::Code, c.tone),
                  c.entry.kind == Entry::Kind::Emoji ? c.emoji : c.entry.copied);
        // The recent entries keep the emoji that was copied.
        const Entry kept = emoji::copiedEntry(c.entry, c.tone);
        if (c.entry.kind == Entry::Kind::Emoji)
            EXPECT_EQ(line(kept), line(emoji::entryOf(*emoji::indexOf(c.emoji))));
        else
            EXPECT_TRUE(sameKeyAndCopied(kept, c.entry));
    }
}
