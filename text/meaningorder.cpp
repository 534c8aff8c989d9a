#include "text/meaningorder.h"

#include "text/utf8text.h"

namespace zib {

namespace {

// Symbols sort before digits, digits before letters, letters of other scripts last.
constexpr char32_t kSymbols = 0x100000;
constexpr char32_t kDigits = 0x200000;
constexpr char32_t kLatinLetters = 0x300000;
constexpr char32_t kOtherLetters = 0x400000;
constexpr char32_t kIgnored = 0;
constexpr int kTilde = 4;

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

bool isPunctuation(char32_t c) {
    constexpr std::u32string_view kAsciiSymbols = U"$+<=>^`|~";
    if (c < 0x80)
        return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') &&
               !((c | 0x20) >= 'a' && (c | 0x20) <= 'z') &&
               kAsciiSymbols.find(c) == std::u32string_view::npos;
    constexpr std::u32string_view kLatin1Punctuation =
        U"\u00A1\u00A7\u00AB\u00AD\u00B6\u00B7\u00BB\u00BF";
    return kLatin1Punctuation.find(c) != std::u32string_view::npos ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x3001 && c <= 0x3003);
}

char32_t weightOf(char32_t c, int &accent) {
    accent = 0;
    if (isPunctuation(c))
        return kIgnored;
    if (c >= '0' && c <= '9')
        return kDigits + (c - '0');
    if (c == 0xB9 || c == 0xB2 || c == 0xB3) // superscript one, two, three
        return kDigits + (c == 0xB9 ? 1 : c - 0xB0);
    if (c == 0xAA || c == 0xBA) // feminine and masculine ordinals
        return kLatinLetters + 2 * char32_t(c == 0xAA ? 0 : 'o' - 'a');
    const char32_t letter = foldedLetter(c, &accent);
    if (letter >= 'a' && letter <= 'z') {
        if (letter == 'n' && accent == kTilde) {
            accent = 0;
            return kLatinLetters + 2 * char32_t('n' - 'a') + 1;
        }
        return kLatinLetters + 2 * (letter - 'a');
    }
    if (c < 0xC0)
        return kSymbols + c;
    return kOtherLetters + letter;
}

int compareStrings(const std::u32string &a, const std::u32string &b) {
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
}

} // namespace

MeaningKey meaningKey(std::string_view meaning) {
    MeaningKey key;
    bool inWord = false;
    for (const char32_t c : decodeUtf8(meaning)) {
        if (isBlank(c)) {
            inWord = false;
            continue;
        }
        if (!inWord)
            key.words.emplace_back();
        inWord = true;
        MeaningKey::Word &word = key.words.back();
        if (c >= 0x300 && c <= 0x36F) { // a combining accent belongs to the letter before it
            if (word.letters.empty())
                continue;
            const bool tildeOnN =
                c == 0x303 && word.letters.back() == kLatinLetters + 2 * ('n' - 'a');
            if (tildeOnN)
                word.letters.back() += 1;
            else
                word.accents.back() = char32_t(c - 0x2FF);
            continue;
        }
        int accent = 0;
        const char32_t weight = weightOf(c, accent);
        if (weight == kIgnored)
            continue;
        word.letters += weight;
        word.accents += char32_t(accent);
    }
    return key;
}

int compareMeaningKeys(const MeaningKey &a, const MeaningKey &b) {
    const std::size_t shared = std::min(a.words.size(), b.words.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (const int order = compareStrings(a.words[i].letters, b.words[i].letters))
            return order;
        if (const int order = compareStrings(a.words[i].accents, b.words[i].accents))
            return order;
    }
    return int(a.words.size() > b.words.size()) - int(a.words.size() < b.words.size());
}

std::u32string meaningSortKey(std::string_view meaning) {
    // Each word's letters, ended by a weight below every letter's so that a word sorts
    // before the longer ones it starts, then its accents, as many as its letters.
    std::u32string sortKey;
    for (const MeaningKey::Word &word : meaningKey(meaning).words)
        sortKey.append(word.letters).append(1, kIgnored).append(word.accents);
    return sortKey;
}

} // namespace zib
