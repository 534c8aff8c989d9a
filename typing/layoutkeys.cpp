#include "typing/layoutkeys.h"

#include "text/utf8text.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace zib::typing {

namespace {

constexpr xkb_keycode_t kEvdevOffset = 8; // xkb keycodes are evdev codes plus 8

struct ContextFree {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree {
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

// The keys held around a character's key, and the key itself.
struct Chord {
    std::vector<xkb_keycode_t> held;
    xkb_keycode_t key;
};

// The keys of a PC keyboard's main block and keypad (evdev 1 to 88) come first, so that a
// character is typed as a person types it, before the keys few keyboards have (the keypad's
// parentheses, say).
constexpr xkb_keycode_t kLastMainKey = 88 + kEvdevOffset;
constexpr xkb_keycode_t kRightAlt = 100 + kEvdevOffset;

class Layout {
public:
    explicit Layout(xkb_keymap *keymap) : m_keymap(keymap) {
        const xkb_keycode_t shift = keyWithSym(XKB_KEY_Shift_L);
        const xkb_keycode_t level3 = keyWithSym(XKB_KEY_ISO_Level3_Shift, kRightAlt);
        m_heldSets.push_back({});
        if (shift)
            m_heldSets.push_back({shift});
        if (level3)
            m_heldSets.push_back({level3});
        if (shift && level3)
            m_heldSets.push_back({shift, level3});
    }

    // The fewest keys that type the character in every layout of the keymap.
    std::optional<Chord> chordFor(char32_t character) const {
        const xkb_keycode_t first = xkb_keymap_min_keycode(m_keymap),
                            last = xkb_keymap_max_keycode(m_keymap);
        const std::pair<xkb_keycode_t, xkb_keycode_t> tiers[] = {
            {first, std::min(last, kLastMainKey)}, {kLastMainKey + 1, last}};
        for (const auto &[from, to] : tiers)
            for (const std::vector<xkb_keycode_t> &held : m_heldSets)
                for (xkb_keycode_t key = from; key <= to; ++key)
                    if (typesInEveryLayout(held, key, character))
                        return Chord{held, key};
        return std::nullopt;
    }

private:
    bool hasSym(xkb_keycode_t key, xkb_keysym_t wanted) const {
        const xkb_keysym_t *syms = nullptr;
        return xkb_keymap_key_get_syms_by_level(m_keymap, key, 0, 0, &syms) == 1 &&
               syms[0] == wanted;
    }

    // The key whose first level is the keysym: the preferred one where it is.
    xkb_keycode_t keyWithSym(xkb_keysym_t wanted, xkb_keycode_t preferred = 0) const {
        if (preferred && hasSym(preferred, wanted))
            return preferred;
        for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap);
             key <= xkb_keymap_max_keycode(m_keymap); ++key) {
            if (hasSym(key, wanted))
                return key;
        }
        return 0;
    }

    bool typesInEveryLayout(const std::vector<xkb_keycode_t> &held, xkb_keycode_t key,
                            char32_t character) const {
        if (xkb_keymap_num_layouts_for_key(m_keymap, key) == 0)
            return false;
        for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts(m_keymap); ++layout)
            if (!types(held, key, layout, character))
                return false;
        return true;
    }

    // What the compositor's state makes of the key, with the held keys down, in the layout.
    bool types(const std::vector<xkb_keycode_t> &held, xkb_keycode_t key,
               xkb_layout_index_t layout, char32_t character) const {
        const std::unique_ptr<xkb_state, StateFree> state(xkb_state_new(m_keymap));
        if (!state)
            return false;
        xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, layout);
        for (const xkb_keycode_t down : held)
            xkb_state_update_key(state.get(), down, XKB_KEY_DOWN);
        if (character == U'\n')
            return xkb_state_key_get_one_sym(state.get(), key) == XKB_KEY_Return;
        if (character == U'\t')
            return xkb_state_key_get_one_sym(state.get(), key) == XKB_KEY_Tab;
        return xkb_state_key_get_utf32(state.get(), key) == std::uint32_t(character);
    }

    xkb_keymap *m_keymap;
    std::vector<std::vector<xkb_keycode_t>> m_heldSets;
};

} // namespace

LayoutKeys layoutKeysFor(const std::string &keymap, std::u32string_view text) {
    LayoutKeys result;
    const std::unique_ptr<xkb_context, ContextFree> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    const std::unique_ptr<xkb_keymap, KeymapFree> compiled(
        context ? xkb_keymap_new_from_string(context.get(), keymap.c_str(),
                                             XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr);
    if (!compiled) {
        result.problem = "the compositor's keymap cannot be read";
        return result;
    }
    const Layout layout(compiled.get());
    std::map<char32_t, std::optional<Chord>> chords;
    for (const char32_t character : text) {
        // Line ends and tabs alone of the control characters: Return also types a "\r".
        const bool control = (character < 0x20 && character != U'\n' && character != U'\t') ||
                             (character >= 0x7f && character < 0xa0);
        auto found = chords.find(character);
        if (found == chords.end())
            found = chords.emplace(character, control ? std::nullopt : layout.chordFor(character))
                        .first;
        if (!found->second) {
            std::string shown;
            appendUtf8(shown, character);
            result.events.clear();
            result.problem = "no key of the keyboard layout types \"" + shown + "\"";
            return result;
        }
        const Chord &chord = *found->second;
        for (const xkb_keycode_t key : chord.held)
            result.events.push_back({key - kEvdevOffset, true});
        result.events.push_back({chord.key - kEvdevOffset, true});
        result.events.push_back({chord.key - kEvdevOffset, false});
        for (auto key = chord.held.rbegin(); key != chord.held.rend(); ++key)
            result.events.push_back({*key - kEvdevOffset, false});
    }
    return result;
}

} // namespace zib::typing
