#pragma once

#include "catalogs/catalogs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zib {

// Messages for the user, one line each, "zib: " first and no newline.
using Problems = std::vector<std::string>;

// The longest line a user's file may hold, its newline aside.
inline constexpr std::size_t kLongestUserLine = 1024;
// The largest table a user's file may hold: far more than anyone types by hand, and a bound
// on what a stray file can cost.
inline constexpr std::size_t kLargestUserTable = 8 * 1024 * 1024;

// One of the user's own tables: emoticons.tsv (name TAB code) or acronyms.tsv (acronym TAB
// meaning), UTF-8, a "#" first on a line for a comment.
struct UserTable {
    Entry::Kind kind = Entry::Kind::Emoticon; // Emoticon (emoticons.tsv) or Acronym (acronyms.tsv)
    std::string path;                         // named in the problems found in it
    std::vector<Entry> rows;                  // in the file's order, the user's own
    std::vector<int> lines;                   // the line each row stands on
};

// The rows of contents; a line that cannot be read (no tab or more than one, an empty
// field, a control character, no UTF-8, longer than kLongestUserLine) is left out with a
// problem naming path and the line.
UserTable parseUserTable(Entry::Kind kind, const std::string &path, std::string_view contents,
                         Problems &problems);

// The same read from path; a missing file is an empty table and no problem.
UserTable readUserTable(Entry::Kind kind, const std::string &path, Problems &problems);

// A row of a user's file as it is read: views into the file's bytes, valid during the call.
struct UserRow {
    std::string_view key;
    std::string_view text;
    int line;
};
using UserRowVisitor = std::function<void(const UserRow &)>;

// Each row readUserTable takes, in the file's order, with the same problems, and no table made.
void readUserRows(Entry::Kind kind, const std::string &path, Problems &problems,
                  const UserRowVisitor &visit);

// The folded keys of a catalog taken so far: the built-in rows', then the user rows' taken.
class TakenKeys {
public:
    TakenKeys(Entry::Kind kind, const std::vector<std::string> &builtinFoldedKeys);
    // Takes the user's row key, folded to folded, from line of path; false, with a problem
    // naming the row that took it first, when the key is taken already.
    bool take(std::string_view folded, std::string_view key, const std::string &path, int line,
              Problems &problems);

private:
    // An open-addressed table of 16-byte slots over one string of the keys: a user's file
    // takes a probe or two a row and few pages.
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t line = -1; // 0 for a built-in row; -1 for a free slot
        std::uint32_t at = 0;   // the key in m_keys
        std::uint32_t size = 0;
    };
    Slot &slotFor(std::string_view key, std::uint32_t hash);
    void add(std::string_view key, std::uint32_t hash, int line);

    const char *m_what;
    std::vector<Slot> m_slots; // a power of two, at most three quarters of them used
    std::size_t m_used = 0;
    std::string m_keys;
};

// How much of the catalogs a merge makes: the rows alone (what --list prints), the rows
// and their index (what the search and --copy read, search.h), or all that and the
// meanings' order too (what the window shows).
enum class MergeDepth { Rows, Indexed, Whole };

// The catalogs the program shows: the built-in rows first, unchanged, then the user's. A
// user row whose name or acronym is already taken (by a built-in row or an earlier user
// row, case and accents aside) is left out with a problem. The meanings list holds every
// acronym row in alphabetical order, the user's sorted in among the built-in ones; equal
// meanings stand in row order, so a built-in row comes before a user row with its meaning.
Catalogs mergeCatalogs(const Catalogs &builtin, UserTable userEmoticons, UserTable userAcronyms,
                       Problems &problems, MergeDepth depth = MergeDepth::Whole);

} // namespace zib
