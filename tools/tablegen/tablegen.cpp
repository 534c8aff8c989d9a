/*
 * Turns tab-separated rows of a name and a copied text into C++ source. readTable takes the
 * contents line by line, puts each row through malformed and then repeated, and stops at the first
 * fault. headerText and sourceText turn the accepted rows into two texts that belong together: one
 * declares the counts and arrays, the other defines the arrays under the same names, so a renaming
 * has to be made in both. The sets that find duplicates live within one readTable call, so repeats
 * are looked for within a table, not between tables.
 */
#include "tablegen/tablegen.h"

#include "text/meaningorder.h"
#include "text/utf8text.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>

namespace zib::tablegen {

namespace {

bool isBlank(char c) {
    return c == ' ';
}

// Why line is no row, or nothing when it is one.
std::string malformed(std::string_view line, Row &row) {
    if (!isValidUtf8(line))
        return "not UTF-8";
    // Fields are one more than the tabs, so a blank line counts as 1 field and is refused, and
    // past this check neither field can hold a tab.
    const auto fields = std::count(line.begin(), line.end(), '\t') + 1;
    if (fields != 2)
        return "2 fields expected, found " + std::to_string(fields);
    const std::size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    const std::string_view copied = line.substr(tab + 1);
    for (const std::string_view field : {name, copied}) {
        // The test for emptiness has to come first: front and back are undefined on an empty view.
        if (field.empty())
            return "an empty field";
        if (isBlank(field.front()) || isBlank(field.back()))
            return "a blank at the end of a field";
        if (hasControlCharacter(field))
            return "a control character";
    }
    // row is written only once both fields have passed; a refused line leaves it as it was.
    row = {std::string(name), std::string(copied)};
    return {};
}

// What a row repeats where rules say it must not, or nothing.
std::string repeated(const Row &row, const TableRules &rules, std::set<std::string> &names,
                     std::set<std::string> &copied) {
    // Names are compared folded but codes byte for byte. A name stays in its set even if the code
    // is then refused, which does no harm because readTable stops there.
    switch (rules.unique) {
    case TableRules::UniqueName:
        if (!names.insert(foldedName(row.name)).second)
            return "the name \"" + row.name + "\" is already taken";
        break;
    case TableRules::UniqueNameAndCopied:
        if (!names.insert(foldedName(row.name)).second)
            return "the name \"" + row.name + "\" is already taken";
        if (!copied.insert(row.copied).second)
            return "the code \"" + row.copied + "\" is already taken";
        break;
    case TableRules::UniqueRow:
        // The tab keeps the two fields apart in the joined key: without it "ab" with "c" would
        // equal "a" with "bc".
        if (!names.insert(foldedName(row.name) + '\t' + foldedName(row.copied)).second)
            return "the row is there already";
        break;
    }
    return {};
}

// count is the name of a constant that headerText declares, not a number. The comment after each
// row gives its index, the number kMeaningOrder refers to.
void appendRows(std::string &out, std::string_view type, std::string_view table,
                std::string_view count, const std::vector<Row> &rows) {
    out.append("const ").append(type).append(" ").append(table).append("[");
    out.append(count).append("] = {\n");
    for (std::size_t n = 0; n < rows.size(); ++n) {
        out.append("    {").append(literal(rows[n].name)).append(", ");
        out.append(literal(rows[n].copied)).append("},");
        out.append(" // ").append(std::to_string(n)).append("\n");
    }
    out.append("};\n\n");
}

} // namespace

// Earlier rows are dropped on entry. After a failure, rows holds those accepted before the faulty
// line; error is set only on failure.
bool readTable(const std::string &path, std::string_view contents, const TableRules &rules,
               std::vector<Row> &rows, std::string &error) {
    rows.clear();
    std::set<std::string> names, copied;
    int number = 0;
    while (!contents.empty()) {
        const std::string_view line = takeLine(contents);
        ++number;
        const auto fail = [&](const std::string &what) {
            error = path + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        if (number == 1) {
            if (line != rules.header)
                return fail("the first line must be the column titles \"" +
                            std::string(rules.header) + "\" (a tab between them)");
            continue;
        }
        Row row;
        if (std::string problem = malformed(line, row); !problem.empty())
            return fail(problem);
        if (std::string problem = repeated(row, rules, names, copied); !problem.empty())
            return fail(problem);
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        error = path + ":" + std::to_string(number) + ": no rows";
        return false;
    }
    return true;
}

// Gives row indices in sorted order and leaves the rows in place. The sort is stable, so equal
// meanings keep the file's order: keys b, a, b with a first give 1, 0, 2.
std::vector<int> meaningOrder(const std::vector<Row> &acronyms) {
    std::vector<MeaningKey> keys;
    keys.reserve(acronyms.size());
    for (const Row &row : acronyms)
        keys.push_back(meaningKey(row.copied));
    std::vector<int> order(acronyms.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareMeaningKeys(keys[a], keys[b]) < 0; });
    return order;
}

std::string headerText(const Tables &tables, std::string_view sources) {
    std::string out = "#pragma once\n\n// Made by tablegen from ";
    out.append(sources).append(": edit those.\n\nnamespace zib {\n\n");
    out.append("// One row of a built-in table: what it is called (an emoticon's name, what a "
               "picture\n// shows, an acronym) and what a click on it copies (the code, the "
               "meaning), in UTF-8.\n"
               "struct TableRow {\n    const char *name;\n    const char *copied;\n};\n\n");
    const auto count = [&out](std::string_view name, std::size_t size) {
        out.append("inline constexpr int ").append(name).append(" = ");
        out.append(std::to_string(size)).append(";\n");
    };
    count("kEmoticonCount", tables.emoticons.size());
    count("kPaletteCount", tables.pictures.size());
    count("kAcronymCount", tables.acronyms.size());
    out.append("\n// In the order the lists and the palette show them.\n"
               "extern const TableRow kEmoticons[kEmoticonCount];\n"
               "extern const TableRow kPictures[kPaletteCount];\n"
               "// Acronyms and meanings both repeat, so neither column is a key on its own.\n"
               "extern const TableRow kAcronyms[kAcronymCount];\n\n"
               "// The rows of kAcronyms in the meanings list's order, computed when the table was "
               "made\n// so that no collator runs in the program.\n"
               "extern const short kMeaningOrder[kAcronymCount];\n\n} // namespace zib\n");
    return out;
}

std::string sourceText(const Tables &tables, std::string_view sources) {
    std::string out = "// Made by tablegen from ";
    // The generated source needs this include for more than TableRow: a const array is local to
    // its file unless an extern declaration comes before it.
    out.append(sources).append(": edit those.\n\n#include \"catalogs/tables.h\"\n\n");
    out.append("namespace zib {\n\n");
    appendRows(out, "TableRow", "kEmoticons", "kEmoticonCount", tables.emoticons);
    appendRows(out, "TableRow", "kPictures", "kPaletteCount", tables.pictures);
    appendRows(out, "TableRow", "kAcronyms", "kAcronymCount", tables.acronyms);
    out.append("const short kMeaningOrder[kAcronymCount] = {");
    const std::vector<int> order = meaningOrder(tables.acronyms);
    // A new line starts at every sixteenth index: 0, 16, 32 and so on.
    for (std::size_t n = 0; n < order.size(); ++n)
        out.append(n % 16 == 0 ? "\n    " : " ").append(std::to_string(order[n])).append(",");
    out.append("\n};\n\n} // namespace zib\n");
    return out;
}

// An empty file counts as read and gives empty contents; refusing it is left to the caller, as
// readTable does with "no rows".
bool readFile(const std::string &path, std::string &contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    contents = bytes.str();
    return !in.bad();
}

// Gives a quoted literal in plain ASCII, so the generated source does not depend on the compiler's
// source encoding.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The question mark is escaped so that two in a row cannot begin a trigraph.
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += '\\';
            // Always three octal digits, the most such an escape can take, so a digit that follows
            // in the text is not drawn into it. For "é", bytes C3 A9, this writes \303\251.
            out += char('0' + (byte >> 6));
            out += char('0' + ((byte >> 3) & 7));
            out += char('0' + (byte & 7));
        }
    }
    return out + "\"";
}

} // namespace zib::tablegen
