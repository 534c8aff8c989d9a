#pragma once

// Reads Unicode's emoji list, CLDR's Spanish names and the project's own emoji tables, and
// writes them as constant C++ tables (catalogs/emojirecords.h). The standard library only.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zib::emojigen {

// One fully-qualified emoji of emoji-test.txt, in the file's order.
struct TestEntry {
    std::string text;     // UTF-8
    std::string group;    // "Smileys & Emotion"
    std::string subgroup; // "face-smiling"
    int line = 0;
};

// The fully-qualified entries of emoji-test.txt; false with "path:line: message" in error at
// a line that cannot be read or an entry outside every group.
bool readEmojiTest(const std::string &path, std::string_view contents,
                   std::vector<TestEntry> &entries, std::string &error);

// A name and keywords, by emoji text without U+FE0F.
struct Annotation {
    std::string name;
    std::vector<std::string> keywords;
};
using Annotations = std::map<std::string, Annotation>;

// CLDR annotations (annotations/es.xml, annotationsDerived/es.xml) added to into; a name or
// keyword list already there is kept.
void readCldrAnnotations(std::string_view xml, Annotations &into);

// The project's own names (emoji<TAB>name<TAB>keywords joined by " | ") for emoji CLDR does
// not name; refuses a row for an emoji that is not in fullyQualified or that cldr names.
bool readOwnNames(const std::string &path, std::string_view contents,
                  const std::set<std::string> &fullyQualified, const Annotations &cldr,
                  Annotations &into, std::string &error);

// The text without U+FE0F, as CLDR keys its annotations.
std::string withoutVariationSelector(std::string_view text);

// One emoji as the tables hold it.
struct Emoji {
    std::string text, name, keywords, subgroup;
    int group = 0;
    int tone = 0;      // 0 none, 1-5 one modifier throughout, 6 mixed
    int toneForms = 0; // for one without tone: the tone forms that follow it
    int baseBack = 0;  // for a tone form: rows back to its emoji without tone
};

// Every entry named, grouped and linked to its tone forms; false with error at an entry
// without a Spanish name, in an unknown group, a tone form with no emoji before it, or a name
// that reads as another's (case and accents aside).
bool buildEmoji(const std::string &testPath, const std::vector<TestEntry> &entries,
                const Annotations &names, std::vector<Emoji> &emoji, std::string &error);

// The emoji of each emoticon and picture: one row a key (an emoticon name or a picture's
// decimal index), its emoji (empty: none fits) and why (required where the emoji is empty).
struct CodeEmoji {
    std::string emoji, why;
};
struct CodeEmojiTable {
    std::vector<CodeEmoji> emoticons; // by the emoticons' rows
    std::vector<CodeEmoji> pictures;  // by the pictures' indices
};

// Refuses a malformed row, a key that is neither an emoticon name nor a picture index, a key
// given twice or never, and an emoji that is not in fullyQualified.
bool readCodeEmoji(const std::string &path, std::string_view contents,
                   const std::vector<std::string> &emoticonNames, int pictureCount,
                   const std::set<std::string> &fullyQualified, CodeEmojiTable &table,
                   std::string &error);

// What the search reads (catalogs/emojisearch.cpp): every emoji's fields folded (foldedName)
// into one text, each ended by a newline. An emoji without tone has its name and keywords; a
// tone form shares them and adds its keywords that its emoji lacks (its tone); past wordsEnd
// come the tone forms' own names, whose words are their emoji's and their tone's.
struct SearchFields {
    std::string text;
    std::vector<std::size_t> fieldStart; // of each field, and one past the last
    std::vector<int> emojiOf;            // each field's emoji
    std::size_t wordsEnd = 0;
};
SearchFields searchFields(const std::vector<Emoji> &emoji);

// The source that defines the tables catalogs/emoji.cpp and catalogs/emojisearch.cpp read.
std::string sourceText(const std::vector<Emoji> &emoji, const CodeEmojiTable &codes,
                       std::string_view sources);

} // namespace zib::emojigen
