#pragma once

// Unicode's fully-qualified emoji in CLDR order, with their Spanish names and keywords, and
// the emoji of each built-in emoticon and picture. Constant tables made at build time from
// Debian's unicode-data and unicode-cldr-core (tools/emojigen); no toolkit, nothing done at
// start: the tables are read where they lie.

#include "catalogs/entry.h"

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

// The emoji at index as an entry: its Spanish name is its key, it copies the emoji, and its
// row is the index.
Entry entryOf(int index);

// The entry a line of the recent entries or the favourites names when it is an emoji's (its
// Spanish name and the emoji); nothing for any other.
std::optional<Entry> recalledEmoji(const Entry &kept);

// The emoji that goes with an entry: a built-in emoticon's or picture's (empty where none
// fits), an emoji entry's own; empty for an acronym, a meaning or a row of the user's. With a
// kept tone, an emoji without tone that takes one gives its form with that tone (withTone);
// a form with a tone of its own, and an emoji that takes none, stay as they are.
std::string_view emojiOf(const Entry &entry, Tone tone);

// What a click on entry copies as the user chose, with the kept skin tone: its code, its
// emoji, or both joined by a space; its own text where it has no emoji, whatever the choice.
// An emoji entry copies its emoji with the tone whatever the choice.
std::string copiedAs(const Entry &entry, CopyAs as, Tone tone);

// The entry a copy of entry with tone keeps among the recent entries: an emoji entry's form
// with that tone, so that what is recalled is what was copied; any other entry as it is.
Entry copiedEntry(const Entry &entry, Tone tone);

// The entry with its emoji beside its code in what its line shows and what a screen reader
// says: "Corazón → (L) ❤️", "(L) ❤️ corazón". An entry without one is left as it is.
Entry namingEmoji(Entry entry);

} // namespace zib::emoji
