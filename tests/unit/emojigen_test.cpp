// The emoji tables' generator: what it reads from Unicode's and CLDR's files, and the rows of
// the project's own emoji tables it refuses.

#include "emojigen/emojigen.h"

#include <gtest/gtest.h>

using namespace zib::emojigen;

namespace {

constexpr const char *kEmojiTest =
    "# group: Smileys & Emotion\n"
    "# subgroup: face-affection\n"
    "2764 FE0F ; fully-qualified # ❤️ E0.6 red heart\n"
    "2764      ; unqualified     # ❤ E0.6 red heart\n"
    "# group: People & Body\n"
    "# subgroup: hand-fingers-open\n"
    "1F44B     ; fully-qualified # 👋 E0.6 waving hand\n"
    "1F44B 1F3FF ; fully-qualified # 👋🏿 E1.0 waving hand: dark\n";

std::vector<TestEntry> testEntries() {
    std::vector<TestEntry> entries;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(readEmojiTest("emoji-test.txt", kEmojiTest, entries, error)) << error;
    return entries;
}

// Holds just the three emoji of the sample, so any other emoji counts as not fully-qualified in
// the tests below, even a real one.
std::set<std::string> fullyQualified() {
    std::set<std::string> texts;
    for (const TestEntry &entry : testEntries())
        texts.insert(entry.text);
    return texts;
}

} // namespace

TEST(EmojiGenerator, ReadsFullyQualifiedEmojiWithTheirGroupsAndNamesThem) {
    const std::vector<TestEntry> entries = testEntries();
    // Fatal, since the checks that follow index the entries up to 2.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "❤️");
    EXPECT_EQ(entries[2].group, "People & Body");
    EXPECT_EQ(entries[2].subgroup, "hand-fingers-open");

    Annotations names;
    // An annotation without a type gives the keywords and one of type "tts" gives the name. The
    // name is listed among the heart's keywords too and must be left out of them, and "&amp;" must
    // be decoded. The skin tone has a name of its own here, from which the name of the dark hand
    // is put together.
    readCldrAnnotations(R"(<annotation cp="❤">amor | corazón | corazón rojo</annotation>
        <annotation cp="❤" type="tts">corazón rojo</annotation>
        <annotation cp="👋">mano | saludo &amp; adiós</annotation>
        <annotation cp="👋" type="tts">mano saludando</annotation>
        <annotation cp="🏿" type="tts">tono de piel oscuro</annotation>)",
                        names);
    std::vector<Emoji> emoji;
    std::string error;
    ASSERT_TRUE(buildEmoji("emoji-test.txt", entries, names, emoji, error)) << error;
    EXPECT_EQ(emoji[0].name, "corazón rojo") << "CLDR keys it without U+FE0F";
    EXPECT_EQ(emoji[0].keywords, "amor | corazón");
    EXPECT_EQ(emoji[1].keywords, "mano | saludo & adiós");
    EXPECT_EQ(emoji[1].toneForms, 1);
    // A tone form CLDR does not name is named from its emoji and its tone.
    EXPECT_EQ(emoji[2].name, "mano saludando: tono de piel oscuro");
    // The five skin tones run from U+1F3FB to U+1F3FF, so the dark one, U+1F3FF, is number 5.
    EXPECT_EQ(emoji[2].tone, 5);
    // A distance, not an index: the dark hand is at 2 and its base at 1, so 2 - 1 = 1.
    EXPECT_EQ(emoji[2].baseBack, 1);

    // The key has no U+FE0F, yet the error names the emoji with it, as the test file writes it,
    // and gives the line its entry was read from.
    names.erase("❤");
    EXPECT_FALSE(buildEmoji("emoji-test.txt", entries, names, emoji, error));
    EXPECT_EQ(error, "emoji-test.txt:3: ❤️ has no Spanish name");
}

// The two refusals come at different stages. An unknown group is read without complaint and fails
// only in buildEmoji, whereas an emoji ahead of any group line already fails in readEmojiTest.
TEST(EmojiGenerator, RefusesAnEmojiOutsideTheGroupsItNames) {
    std::vector<TestEntry> entries;
    std::string error;
    ASSERT_TRUE(readEmojiTest("t", "# group: Extras\n# subgroup: x\n1F600 ; fully-qualified # 😀\n",
                              entries, error));
    Annotations names;
    // With a name supplied, the group is the only thing left to refuse.
    names["😀"] = {"cara", {}};
    std::vector<Emoji> emoji;
    EXPECT_FALSE(buildEmoji("t", entries, names, emoji, error));
    EXPECT_EQ(error, "t:3: 😀 is in the group \"Extras\", which has no Spanish name");
    EXPECT_FALSE(readEmojiTest("t", "1F600 ; fully-qualified # 😀\n", entries, error));
    EXPECT_EQ(error, "t:1: an emoji outside every group and subgroup");
}

// The emoji of the emoticons and pictures: each fault stops the build at its line.
TEST(EmojiGenerator, RefusesACodeEmojiRowThatIsWrong) {
    // The order matters: table.emoticons follows it, so index 1 below is "Saludo".
    const std::vector<std::string> emoticons = {"Corazon", "Saludo"};
    const std::string header = "# comment\nkey\temoji\twhy\n";
    // One row for each of the two emoticons and for picture 0, the only index when the picture
    // count is 1. The tab at the end of a row keeps the empty third field; without it the row has
    // two fields and is refused.
    const std::string complete = "Corazon\t❤️\t\nSaludo\t👋\t\n0\t❤️\t\n";
    CodeEmojiTable table;
    std::string error;
    ASSERT_TRUE(
        readCodeEmoji("c.tsv", header + complete, emoticons, 1, fullyQualified(), table, error))
        << error;
    EXPECT_EQ(table.emoticons[1].emoji, "👋");
    EXPECT_EQ(table.pictures[0].emoji, "❤️");
    // A fault within a row is reported with its line, while a missing row is found only once the
    // whole table is read and so has none. Keys must match exactly: "corazon" differs in case,
    // "00" is not the way to write 0, and "1" is past the single picture. In the last case the
    // empty emoji is accepted because a reason is given, which leaves picture 0 as the fault.
    const struct {
        std::string rows, error;
    } faults[] = {
        {"Corazon\t❤\t\n", "c.tsv:3: \"❤\" is not a fully-qualified emoji"},
        {"Perro\t👋\t\n", "c.tsv:3: \"Perro\" is neither an emoticon name nor a picture index"},
        {"1\t👋\t\n", "c.tsv:3: \"1\" is neither an emoticon name nor a picture index"},
        {"00\t👋\t\n", "c.tsv:3: \"00\" is neither an emoticon name nor a picture index"},
        {"corazon\t❤️\t\n",
         "c.tsv:3: \"corazon\" is neither an emoticon name nor a picture index"},
        {"Corazon\t❤️\n", "c.tsv:3: 3 fields expected: key, emoji and why"},
        {"Corazon\t\t\n", "c.tsv:3: \"Corazon\" has no emoji and no reason why"},
        {"Saludo\t👋\t\nSaludo\t👋\t\n", "c.tsv:4: \"Saludo\" has a row already"},
        {"Corazon\t❤️\t\n0\t❤️\t\n", "c.tsv: no row for the emoticon \"Saludo\""},
        {"Corazon\t❤️\t\nSaludo\t\tnone fits\n", "c.tsv: no row for the picture 0"},
    };
    for (const auto &fault : faults) {
        EXPECT_FALSE(readCodeEmoji("c.tsv", header + fault.rows, emoticons, 1, fullyQualified(),
                                   table, error))
            << fault.rows;
        EXPECT_EQ(error, fault.error);
    }
    EXPECT_FALSE(readCodeEmoji("c.tsv", complete, emoticons, 1, fullyQualified(), table, error));
    EXPECT_EQ(
        error,
        "c.tsv:1: the first row must be the column titles key, emoji and why, a tab between them");
}

TEST(EmojiGenerator, TakesOwnNamesOnlyWhereCldrHasNone) {
    Annotations cldr, own;
    cldr["👋"] = {"mano saludando", {"mano"}};
    std::string error;
    const std::string header = "emoji\tname\tkeywords\n";
    EXPECT_TRUE(readOwnNames("n.tsv", header + "❤️\tcorazón rojo\tamor | corazón\n",
                             fullyQualified(), cldr, own, error))
        << error;
    // The row was written with U+FE0F but is stored without it, the same form of key as CLDR's. If
    // the key were missing, operator[] would add an empty entry and the comparison would fail.
    EXPECT_EQ(own["❤"].keywords, (std::vector<std::string>{"amor", "corazón"}));
    // The hand is in the fully-qualified set, so CLDR's own name for it is the only ground for
    // refusal.
    EXPECT_FALSE(
        readOwnNames("n.tsv", header + "👋\tsaludo\t\n", fullyQualified(), cldr, own, error));
    EXPECT_EQ(error, "n.tsv:2: CLDR names \"👋\" already");
    EXPECT_FALSE(readOwnNames("n.tsv", header + "🫨\tcara temblorosa\t\n", fullyQualified(), cldr,
                              own, error));
    EXPECT_EQ(error, "n.tsv:2: \"🫨\" is not a fully-qualified emoji");
}
