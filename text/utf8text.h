#pragma once

#include <string>
#include <string_view>

namespace zib {

// True when text is well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The code points of well-formed UTF-8 text (see isValidUtf8); a malformed byte becomes
// U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// c appended to to as UTF-8.
void appendUtf8(std::string &to, char32_t c);

// The first line of rest, its newline aside, and rest from the next one on.
std::string_view takeLine(std::string_view &rest);

// True when text holds a C0 or C1 control character or DEL (UTF-8; a tab counts too).
bool hasControlCharacter(std::string_view text);

// The code point as lower case with its accent dropped, for Latin, Greek and Cyrillic
// letters ("Á" and "á" -> "a", "Ñ" -> "n"); others as they are. accent, when given, is set
// to the dropped accent's rank (0 for none): acute, grave, circumflex, tilde, diaeresis, ...
char32_t foldedLetter(char32_t c, int *accent = nullptr);

// The form two names are compared in: case and accents aside, blanks at the ends dropped
// and runs of blanks inside read as one space. UTF-8 in, UTF-8 out.
std::string foldedName(std::string_view text);
// foldedName(text) appended to out, without a string of its own.
void appendFolded(std::string &out, std::string_view text);

// Whether foldedName(text) is folded, told without making it: most texts differ from the
// first byte on, so a scan of many of them stops there.
bool foldsTo(std::string_view text, std::string_view folded);

} // namespace zib
