#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zib {

// What the meanings list sorts a meaning by: the order a Spanish reader expects, compared
// word by word (so a space sorts before any letter), case aside, punctuation ignored, "ñ" a
// letter of its own after "n", accents deciding only between otherwise equal words.
struct MeaningKey {
    struct Word {
        std::u32string letters; // weights of the characters that count, in order
        std::u32string accents; // their accents, consulted when the letters are equal
    };
    std::vector<Word> words;
};

MeaningKey meaningKey(std::string_view meaning); // UTF-8

// Negative, zero or positive as a sorts before, with or after b.
int compareMeaningKeys(const MeaningKey &a, const MeaningKey &b);

// The same order in one string, quicker to sort many meanings by: meaningSortKey(a) compares
// with meaningSortKey(b) as compareMeaningKeys compares their keys.
std::u32string meaningSortKey(std::string_view meaning); // UTF-8

} // namespace zib
