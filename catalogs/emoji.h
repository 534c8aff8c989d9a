#pragma once

// Unicode's fully-qualified emoji in CLDR order, with their Spanish names and keywords, and
// the emoji of each built-in emoticon and picture. Constant tables made at build time from
// Debian's unicode-data and unicode-cldr-core (tools/emojigen); no toolkit, nothing done at
// start: the tables are read where they lie.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::emoji {

// CLDR's emoji groups, in their order.
enum class Group {
    SmileysAndEmotion,
    PeopleAndBody,
    AnimalsAndNature,
    FoodAndDrink,
    TravelAndPlaces,
    Activities,
    Objects,
    Symbols,
    Flags,
};
inline constexpr int kGroupCount = 9;

// The group's Spanish name: "Caras y emociones", ...
std::string_view groupName(Group group);

// A skin tone: None, one of the five modifiers throughout, or several (two people's tones).
enum class Tone { None, Light, MediumLight, Medium, MediumDark, Dark, Mixed };

struct Emoji {
    int index;
    std::string_view text;     // the fully-qualified sequence, UTF-8
    std::string_view name;     // CLDR's Spanish name: "cara sonriendo con aureola"
    std::string_view keywords; // CLDR's Spanish keywords but the name, joined by " | "
    Group group;
    std::string_view subgroup; // CLDR's English subgroup: "face-smiling"
    Tone tone;
    int base;      // the index of the same emoji without tone; its own for one without
    int toneForms; // how many tone forms follow an emoji without tone (0: it takes none)
};

int count();
Emoji at(int index);

// The keywords one by one.
std::vector<std::string_view> keywordsOf(const Emoji &emoji);

// The index of the emoji whose text is exactly text, or nothing.
std::optional<int> indexOf(std::string_view text);

// The form of the emoji at index with tone throughout. For None or Mixed, and where no form
// has that tone (or the emoji takes none), the emoji without tone.
int withTone(int index, Tone tone);

// "name<TAB>emoji", as --list emoji prints it: the Spanish name is the key, as an emoticon's
// name is, since it is what a user reads and types, one to an emoji, and it shows the same
// on a terminal without an emoji font.
std::string line(const Emoji &emoji);

// The emoji --copy gives for key: a line printed by --list emoji, or a name compared as
// foldedName forms (case and accents aside). Nothing for any other key.
std::optional<std::string_view> copyText(std::string_view key);

// What a built-in emoticon (by its row) or picture (by its index) means as an emoji, and why
// it was chosen where the choice is not plain. An empty emoji: none fits.
struct CodeEmoji {
    std::string_view emoji;
    std::string_view why;
};
CodeEmoji emoticonEmoji(int row);
CodeEmoji pictureEmoji(int index);

} // namespace zib::emoji
