/*
 * Checks how a text becomes key presses: each character gets a keysym, by name or by number, and
 * keyRunsFor hands out keys from 1 in order of first appearance, writes a keymap for them and
 * starts a new run when a keymap is full.
 */
#include "typing/keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace zib::typing {
namespace {

TEST(TypingKeysym, LineEndsAndTabsByNameOtherCharactersByCodePointControlsByNone) {
    const struct {
        char32_t character;
        const char *name;
    } cases[] = {
        {U'a', "U0061"}, {U'ñ', "U00F1"}, {U'ツ', "U30C4"}, {U'😀', "U1F600"}, {U'\n', "Return"},
        {U'\t', "Tab"},  {U'\r', ""},     {0x7f, ""},       {0x85, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keysymName(c.character), c.name) << std::hex << unsigned(c.character);
}

TEST(TypingKeysym, LatinOneByItsCodeOtherCharactersAsUnicodeKeysymsControlsByNone) {
    // Beyond Latin-1 the keysym is 0x01000000 plus the code point, so ツ, U+30C4, gives 0x010030c4;
    // 0 stands for no keysym.
    const struct {
        char32_t character;
        std::uint32_t keysym;
    } cases[] = {
        {U'a', 0x61},        {U'ñ', 0xf1},        {U'¿', 0xbf},    {U'😀', 0x0101f600},
        {U'ツ', 0x010030c4}, {U'€', 0x0100'20ac}, {U'\n', 0xff0d}, {U'\t', 0xff09},
        {U'\r', 0},          {0x85, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keysymFor(c.character), c.keysym) << std::hex << unsigned(c.character);
}

TEST(TypingKeyRuns, OneKeyACharacterRepeatsReuseItsKeyAndTheKeymapNamesEach) {
    const std::vector<KeyRun> runs = keyRunsFor(U"ñoño😀");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].keys, (std::vector<std::uint32_t>{1, 2, 1, 2, 3}));
    const std::string &keymap = runs[0].keymap;
    // Keys count from 1 but their names from <K0>, and XKB keycodes lie 8 above: key 1 is <K0>
    // with keycode 9.
    EXPECT_NE(keymap.find("<K0> = 9;"), std::string::npos) << keymap;
    EXPECT_NE(keymap.find("key <K2> { [ U1F600 ] };"), std::string::npos) << keymap;
    EXPECT_NE(keymap.find("maximum = 12;"), std::string::npos) << keymap;
    EXPECT_EQ(keymap.find("<K3>"), std::string::npos) << keymap;
}

TEST(TypingKeyRuns, ATextOfManyCharactersIsTypedInRunsThatEachFitTheirKeymap) {
    std::u32string text;
    for (char32_t c = 0x4e00; c < 0x4e00 + kKeysPerKeymap + 5; ++c)
        text += c;
    text += char32_t(0x4e00); // typed again in the second run, which has its own keymap
    const std::vector<KeyRun> runs = keyRunsFor(text);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].keys.size(), kKeysPerKeymap);
    // U+4E00 was key 1 in the first run; here five new characters come before it, so it is key 6,
    // named <K5>.
    EXPECT_EQ(runs[1].keys, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(runs[1].keymap.find("key <K5> { [ U4E00 ] };"), std::string::npos);
}

TEST(TypingKeyRuns, NothingForATextWithACharacterNoKeyTypes) {
    // One character without a key empties the whole result, though a and b could be typed.
    EXPECT_TRUE(keyRunsFor(U"a\rb").empty());
    EXPECT_TRUE(keyRunsFor(U"").empty());
}

} // namespace
} // namespace zib::typing
