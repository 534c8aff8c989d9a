// The keys that type a text on a layout the compositor has: KDE's fake input sends key codes,
// read with the user's keymap, so each character needs a key of that layout, with Shift or
// the third level's key held where that is what types it.

#include "typing/layoutkeys.h"

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zib::typing {
namespace {

// evdev codes
constexpr std::uint32_t kShift = 42, kAltGr = 100, kKey2 = 3, kKey9 = 10, kKey0 = 11, kEqual = 13,
                        kA = 30, kSemicolon = 39, kSpace = 57, kEnter = 28;

// A keymap as a compositor hands it over: xkbcommon's text form of a layout.
std::string keymapOf(const char *layouts) {
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
    const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap)
        return {};
    char *text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string copy = text;
    free(text);
    return copy;
}

std::vector<KeyEvent> tap(std::vector<std::uint32_t> held, std::uint32_t key) {
    std::vector<KeyEvent> events;
    for (const std::uint32_t down : held)
        events.push_back({down, true});
    events.push_back({key, true});
    events.push_back({key, false});
    for (auto up = held.rbegin(); up != held.rend(); ++up)
        events.push_back({*up, false});
    return events;
}

std::vector<KeyEvent> joined(std::initializer_list<std::vector<KeyEvent>> taps) {
    std::vector<KeyEvent> events;
    for (const auto &one : taps)
        events.insert(events.end(), one.begin(), one.end());
    return events;
}

TEST(LayoutKeys, EachCharacterByItsKeyWithShiftOrTheThirdLevelHeldWhereThatTypesIt) {
    const std::string us = keymapOf("us"), es = keymapOf("es");
    ASSERT_FALSE(us.empty() || es.empty()) << "no xkb data (Debian xkb-data)";
    const struct {
        const std::string &keymap;
        std::u32string text;
        std::vector<KeyEvent> events;
    } cases[] = {
        {us, U"(A)", joined({tap({kShift}, kKey9), tap({kShift}, kA), tap({kShift}, kKey0)})},
        {us, U"a a\n", joined({tap({}, kA), tap({}, kSpace), tap({}, kA), tap({}, kEnter)})},
        {es, U"ñ¿@", joined({tap({}, kSemicolon), tap({kShift}, kEqual), tap({kAltGr}, kKey2)})},
    };
    for (const auto &c : cases) {
        const LayoutKeys keys = layoutKeysFor(c.keymap, c.text);
        EXPECT_EQ(keys.problem, "");
        EXPECT_EQ(keys.events, c.events) << keys.events.size() << " events";
    }
}

TEST(LayoutKeys, ACharacterNoKeyTypesLeavesTheWholeTextUntypedAndIsNamed) {
    const struct {
        const char *layouts;
        std::u32string text;
        const char *named;
    } cases[] = {
        {"us", U"Cuñado", "ñ"},
        {"es", U"hola 😀", "😀"},
        // With two layouts a client cannot learn which is active: only keys alike in both.
        {"es,us", U"año", "ñ"},
        {"us", U"a\rb", "\r"},
    };
    for (const auto &c : cases) {
        const LayoutKeys keys = layoutKeysFor(keymapOf(c.layouts), c.text);
        EXPECT_TRUE(keys.events.empty()) << c.layouts;
        EXPECT_EQ(keys.problem,
                  std::string("no key of the keyboard layout types \"") + c.named + "\"");
    }
    EXPECT_EQ(layoutKeysFor(keymapOf("es,us"), U"a").events, tap({}, kA));
    EXPECT_EQ(layoutKeysFor("not a keymap", U"a").problem,
              "the compositor's keymap cannot be read");
}

} // namespace
} // namespace zib::typing
