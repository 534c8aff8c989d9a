#include "text/utf8text.h"

#include <algorithm>

namespace zib {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point read at text[at]; its length in bytes, or 0 when the bytes there are no
// well-formed UTF-8.
int readCodePoint(std::string_view text, std::size_t at, char32_t &out) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        out = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        out = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        out = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + extra >= text.size())
        return 0;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        out = (out << 6) | (next & 0x3F);
    }
    if (out < least || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF))
        return 0;
    return extra + 1;
}

// Base letters of U+00C0 ... U+00FF and their accents; '.' keeps the code point as it is
// (lowered where it has a lower case).
constexpr std::string_view kLatin1Bases = "aaaaaa.ceeeeiiii.nooooo.ouuuuy.."
                                          "aaaaaa.ceeeeiiii.nooooo.ouuuuy.y";
constexpr std::string_view kLatin1Accents = "21345607213521350421345082135100"
                                            "21345607213521350421345082135105";
// Base letters of U+0100 ... U+017F, upper and lower case together.
constexpr std::string_view kLatinExtendedBases =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii..jjkk.llllllllllnnnnnn."
    "..oooooo..rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin1Bases.size() == 64 && kLatin1Accents.size() == 64);
static_assert(kLatinExtendedBases.size() == 128);

constexpr int kCombiningAccent = 9;

// An ASCII byte that folding keeps as it is: no blank, no capital.
bool isUnchangedAscii(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return c < 0x80 && c != ' ' && c != '\t' && !(c >= 'A' && c <= 'Z');
}

bool isCombiningMark(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

} // namespace

void appendUtf8(std::string &to, char32_t c) {
    if (c < 0x80) {
        to += char(c);
    } else if (c < 0x800) {
        to += char(0xC0 | (c >> 6));
        to += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        to += char(0xE0 | (c >> 12));
        to += char(0x80 | ((c >> 6) & 0x3F));
        to += char(0x80 | (c & 0x3F));
    } else {
        to += char(0xF0 | (c >> 18));
        to += char(0x80 | ((c >> 12) & 0x3F));
        to += char(0x80 | ((c >> 6) & 0x3F));
        to += char(0x80 | (c & 0x3F));
    }
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        char32_t c = 0;
        const int length = readCodePoint(text, at, c);
        if (length == 0)
            return false;
        at += std::size_t(length);
    }
    return true;
}

std::string_view takeLine(std::string_view &rest) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return line;
}

bool hasControlCharacter(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (const auto byte = static_cast<unsigned char>(text[at]); byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                return true;
            ++at;
            continue;
        }
        char32_t c = 0;
        const int length = readCodePoint(text, at, c);
        if (length == 0)
            c = kReplacement;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return true;
        at += length == 0 ? 1 : std::size_t(length);
    }
    return false;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const int length = readCodePoint(text, at, c);
        out += length == 0 ? kReplacement : c;
        at += length == 0 ? 1 : std::size_t(length);
    }
    return out;
}

char32_t foldedLetter(char32_t c, int *accent) {
    int rank = 0;
    char32_t folded = c;
    if (c >= 'A' && c <= 'Z') {
        folded = c + 0x20;
    } else if (c >= 0xC0 && c <= 0xFF) {
        const std::size_t at = c - 0xC0;
        if (kLatin1Bases[at] != '.') {
            folded = char32_t(kLatin1Bases[at]);
            rank = kLatin1Accents[at] - '0';
        } else if (c <= 0xDE && c != 0xD7) {
            folded = c + 0x20; // Æ, Ð, Þ
        }
    } else if (c >= 0x100 && c <= 0x17F) {
        const char base = kLatinExtendedBases[c - 0x100];
        if (base != '.') {
            folded = char32_t(base);
            rank = kCombiningAccent;
        } else if (c == 0x132 || c == 0x14A || c == 0x152) {
            folded = c + 1; // Ĳ, Ŋ, Œ
        }
    } else if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        folded = c + 0x20;
    } else if (c >= 0x410 && c <= 0x42F) {
        folded = c + 0x20;
    } else if (c >= 0x400 && c <= 0x40F) {
        folded = c + 0x50;
    }
    if (accent)
        *accent = rank;
    return folded;
}

void appendFolded(std::string &out, std::string_view text) {
    const std::size_t begin = out.size();
    bool blankPending = false;
    for (std::size_t at = 0; at < text.size();) {
        // Most of what is folded is ASCII that folds to itself: copied a run at a time.
        // A lone space between two such bytes stays too.
        std::size_t end = at;
        while (end < text.size() && (isUnchangedAscii(text[end]) ||
                                     (text[end] == ' ' && end > at && end + 1 < text.size() &&
                                      isUnchangedAscii(text[end + 1]))))
            ++end;
        if (end > at) {
            if (blankPending)
                out += ' ';
            blankPending = false;
            out.append(text, at, end - at);
            at = end;
            continue;
        }
        char32_t c = 0;
        const int length = readCodePoint(text, at, c);
        if (length == 0)
            c = kReplacement;
        at += length == 0 ? 1 : std::size_t(length);
        if (isBlank(c)) {
            blankPending = out.size() > begin;
            continue;
        }
        if (isCombiningMark(c))
            continue;
        if (blankPending)
            out += ' ';
        blankPending = false;
        appendUtf8(out, foldedLetter(c));
    }
}

std::string foldedName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

bool foldsTo(std::string_view text, std::string_view folded) {
    std::size_t at = 0; // how much of folded the text's letters so far have matched
    bool blankPending = false;
    const auto matches = [&](char32_t c) {
        if (c < 0x80) {
            if (at >= folded.size() || folded[at] != char(c))
                return false;
            ++at;
            return true;
        }
        std::string bytes;
        appendUtf8(bytes, c);
        if (folded.compare(at, bytes.size(), bytes) != 0)
            return false;
        at += bytes.size();
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const int length = readCodePoint(text, i, c);
        if (length == 0)
            c = kReplacement;
        i += length == 0 ? 1 : std::size_t(length);
        if (isBlank(c)) {
            blankPending = at > 0;
            continue;
        }
        if (isCombiningMark(c))
            continue;
        if (blankPending && !matches(' '))
            return false;
        blankPending = false;
        if (!matches(foldedLetter(c)))
            return false;
    }
    return at == folded.size();
}

} // namespace zib
