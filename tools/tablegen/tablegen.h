#pragma once

// Reads the built-in tables from their TSV files and writes them as C++ tables. The standard
// library only: it runs at build time, before anything else is built.

#include <string>
#include <string_view>
#include <vector>

namespace zib::tablegen {

// One row of a table file: what it is called and what a click on it copies.
struct Row {
    std::string name;
    std::string copied;
};

// What a table's file must hold: its first line, and which of its fields must be unique.
struct TableRules {
    std::string_view header; // the two column titles, a tab between them
    enum Unique { UniqueName, UniqueNameAndCopied, UniqueRow } unique;
};

inline constexpr TableRules kEmoticonRules{"name\tcode", TableRules::UniqueName};
inline constexpr TableRules kPictureRules{"shows\tcode", TableRules::UniqueNameAndCopied};
inline constexpr TableRules kAcronymRules{"acronym\tmeaning", TableRules::UniqueRow};

// The rows of contents, read from path. A malformed line (not UTF-8, other than two fields
// between one tab, an empty field, a blank at a field's end, a control character) or a key
// that repeats where rules say it must not stops the reading: false, and error holds
// "path:line: what is wrong". Names compare as foldedName forms, so that a repeat cannot
// hide behind case or accents.
bool readTable(const std::string &path, std::string_view contents, const TableRules &rules,
               std::vector<Row> &rows, std::string &error);

// The rows' indices in the meanings list's order: sorted by compareMeaningKeys
// (text/meaningorder.h), equal meanings in row order.
std::vector<int> meaningOrder(const std::vector<Row> &acronyms);

struct Tables {
    std::vector<Row> emoticons;
    std::vector<Row> pictures;
    std::vector<Row> acronyms;
};

// catalogs/tables.h and the source that defines its tables, both naming sources (the files
// they come from) in their first comment.
std::string headerText(const Tables &tables, std::string_view sources);
std::string sourceText(const Tables &tables, std::string_view sources);

// The bytes of the file at path in contents; false when it cannot be read.
bool readFile(const std::string &path, std::string &contents);

// text as a C++ string literal: quotes, backslashes and question marks escaped, bytes outside
// printable ASCII as three-digit octal escapes.
std::string literal(std::string_view text);

} // namespace zib::tablegen
