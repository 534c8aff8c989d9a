#pragma once

// How well what a user typed matches an entry's fields, all of them in their folded form
// (foldedName, utf8text.h): the whole query in one field (equal, at its start, at the start of
// a word, anywhere), then the forgiving matches: the query's words in any order, and a typo in
// a word. Nothing here allocates per field compared; a Query is folded and split once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::match {

// How well a query matched, best first.
enum class Rank {
    Exact,      // a field is the query
    Prefix,     // a field starts with it
    WordPrefix, // a word of a field starts with it
    Substring,  // a field holds it anywhere
    AnyOrder,   // each of its words starts a word of a field, in whatever order
    OneTypo,    // each of its words does, or is one edit away from a whole word
};

// A word of folded text: a run of ASCII letters and digits and of anything beyond ASCII (the
// letters folding keeps, such as "ß"); every other ASCII character separates words.
inline bool isWordByte(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80 || (c >= 'A' && c <= 'Z');
}

// What a user typed, folded once, and its words.
class Query {
public:
    explicit Query(std::string_view typed);

    const std::string &folded() const { return m_folded; }
    bool empty() const { return m_folded.empty(); }

    struct Word {
        std::string_view text; // in folded()
        std::size_t letters;   // code points
        // Whether a typo in it is forgiven: a word of kTypoMinimumLetters or more, unless the
        // search found it as it is typed (refuseTypo).
        bool typoForgiven;
    };
    const std::vector<Word> &words() const { return m_words; }
    // A word the search finds as it is typed is no typo: forgiving one there would bury what
    // the user meant under every word one letter away ("mano" for "baño").
    void refuseTypo(std::size_t word) { m_words[word].typoForgiven = false; }

    Query(const Query &) = delete; // the words point into the folded text
    Query &operator=(const Query &) = delete;

private:
    std::string m_folded;
    std::vector<Word> m_words;
};

// The rank of the whole query in one folded field: Exact, Prefix, WordPrefix or Substring.
std::optional<Rank> rankInField(std::string_view field, std::string_view foldedQuery);

// True when a word starts at byte at of folded text: at its start, or after a byte of no word.
bool startsWord(std::string_view text, std::size_t at);

// The rank of a query found at byte at of field, length bytes long.
Rank rankAt(std::string_view field, std::size_t at, std::size_t length);

// True when a word of field starts with word.
bool startsAWord(std::string_view field, std::string_view word);

// The shortest word a typo is forgiven in, in letters: shorter ones are too easily another word.
inline constexpr std::size_t kTypoMinimumLetters = 4;

// The forgiving rank of query over the folded fields of one entry taken together: AnyOrder
// when each of the query's two or more words starts a word of them, OneTypo when each does
// or, where its typo is forgiven, is one edit away from a whole word. Nothing for a query
// without words, or when a word finds neither. A query of one word that starts a word ranks
// WordPrefix in that field already, unless what surrounds it ("(L)") is not there: then it
// was not what the user typed.
std::optional<Rank> forgivingRank(const Query &query, const std::string_view *fields,
                                  std::size_t fieldCount);

// True when a and b (UTF-8) are equal or one edit apart: a code point changed, added or
// dropped, or two neighbouring ones swapped.
bool withinOneEdit(std::string_view a, std::string_view b);

// True when word, whose typo is forgiven, may be candidate (a whole word of a field) with one
// typo. Quick to refuse the words that are not close.
inline bool typoOf(const Query::Word &word, std::string_view candidate) {
    // A code point takes up to four bytes; and a word of four letters or more keeps its first
    // or its last one through one edit.
    const std::string_view typed = word.text;
    const std::size_t difference = candidate.size() > typed.size()
                                       ? candidate.size() - typed.size()
                                       : typed.size() - candidate.size();
    return word.typoForgiven && difference <= 4 && !candidate.empty() &&
           (candidate.front() == typed.front() || candidate.back() == typed.back()) &&
           withinOneEdit(typed, candidate);
}

} // namespace zib::match
