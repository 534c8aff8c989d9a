#include "typing/keymap.h"

#include <cstdio>
#include <map>

namespace zib::typing {

namespace {

constexpr std::uint32_t kFirstKeycode = 9; // xkb keycodes are evdev codes plus 8
constexpr std::uint32_t kEvdevOffset = 8;

std::string keymapText(const std::vector<char32_t> &characters) {
    std::string keycodes, symbols;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::string name = "<K" + std::to_string(i) + ">";
        keycodes += "    " + name + " = " + std::to_string(kFirstKeycode + i) + ";\n";
        symbols += "    key " + name + " { [ " + keysymName(characters[i]) + " ] };\n";
    }
    return "xkb_keymap {\n"
           "  xkb_keycodes \"zib\" {\n"
           "    minimum = 8;\n"
           "    maximum = " +
           std::to_string(kFirstKeycode + characters.size()) + ";\n" + keycodes +
           "  };\n"
           "  xkb_types \"zib\" { include \"complete\" };\n"
           "  xkb_compatibility \"zib\" { include \"complete\" };\n"
           "  xkb_symbols \"zib\" {\n" +
           symbols +
           "  };\n"
           "};\n";
}

} // namespace

std::string keysymName(char32_t character) {
    if (character == U'\n')
        return "Return";
    if (character == U'\t')
        return "Tab";
    if (character < 0x20 || (character >= 0x7f && character < 0xa0) || character > 0x10ffff)
        return {};
    char name[16];
    std::snprintf(name, sizeof name, "U%04X", unsigned(character));
    return name;
}

std::uint32_t keysymFor(char32_t character) {
    constexpr std::uint32_t kReturn = 0xff0d, kTab = 0xff09, kUnicodeKeysyms = 0x01000000;
    if (character == U'\n')
        return kReturn;
    if (character == U'\t')
        return kTab;
    if (keysymName(character).empty())
        return 0;
    if (character <= 0xff)
        return std::uint32_t(character);
    return kUnicodeKeysyms + std::uint32_t(character);
}

std::vector<KeyRun> keyRunsFor(std::u32string_view text) {
    std::vector<KeyRun> runs;
    std::vector<char32_t> characters;
    std::map<char32_t, std::uint32_t> keyOf;
    std::vector<std::uint32_t> keys;
    const auto close = [&] {
        if (!keys.empty())
            runs.push_back({keymapText(characters), keys});
        characters.clear();
        keyOf.clear();
        keys.clear();
    };
    for (const char32_t character : text) {
        if (keysymName(character).empty())
            return {};
        auto key = keyOf.find(character);
        if (key == keyOf.end()) {
            if (characters.size() == kKeysPerKeymap)
                close();
            characters.push_back(character);
            key = keyOf
                      .emplace(character, kFirstKeycode + std::uint32_t(characters.size() - 1) -
                                              kEvdevOffset)
                      .first;
        }
        keys.push_back(key->second);
    }
    close();
    return runs;
}

} // namespace zib::typing
