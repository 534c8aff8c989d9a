#pragma once

// Finding catalog entries by what a user types. Plain C++ over the constant tables and the
// user's own rows, no toolkit:
// the command line runs it without loading any library beyond the C++ runtime, and the
// window's search calls the same functions. Every text in and out is UTF-8.

#include "catalogs/catalogs.h"
#include "text/match.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::search {

// The catalog "emoticons", "pictures" or "acronyms" names: Emoticon, Picture or Acronym;
// nothing for any other word.
std::optional<Entry::Kind> catalogNamed(std::string_view name);

// The constant tables alone, made once: a picture's key is its index, its line shows what it
// shows and its code, a screen reader says its code and what it shows.
const Catalogs &builtinCatalogs();
// A copy of them, for the user's rows to be merged with (mergeCatalogs).
Catalogs builtinTables();

// Makes what the index of catalogs lacks, which find, copyText, firstRowWithMeaning and
// recalledEntry read: the folded fields of the rows past those folded already (a merge keeps
// the built-in rows' and folds the user's keys once), then the rows by their folded fields.
void indexCatalogs(Catalogs &catalogs);

// Every entry of a catalog (Emoticon, Picture or Acronym) in the window's order: the
// built-in rows, then the user's.
const std::vector<Entry> &entries(Entry::Kind catalog,
                                  const Catalogs &catalogs = builtinCatalogs());

// How well a row matched, best first (match.h): a field is the query, starts with it, has a
// word that starts with it, holds it; then the forgiving ranks: each of its words starts a
// word, in any order; each does or is one typo from a whole word.
using Rank = match::Rank;

struct Found {
    const Entry *entry; // in the catalogs searched, which must outlive it
    Rank rank;
    // An acronym found by its meaning alone: a click on the meaning copies the acronym.
    bool byMeaning = false;
};

// What a search compares. A row's fields: an emoticon's name; a picture's description
// (its index is its key, for --copy); an acronym and its meaning.
struct Scope {
    bool emoticons = true;
    bool pictures = false;
    bool acronyms = true;
    bool codes = false; // an emoticon's and a picture's code are fields too
    bool emoji = false; // Unicode's emoji, by their Spanish names and keywords (emojisearch.h)
};

// The search over rows met one at a time in the window's order, each by its folded name and,
// where searched, its folded text (an acronym's meaning, a code), without a catalog made:
// find runs it over the catalogs, --lookup over the user's files as it reads them. A word
// found as typed in any row, or in an emoji's name, forgives no typo (Query::refuseTypo):
// the rows ranked by a typo before that was known are ranked again at the end.
class RowSearch {
public:
    RowSearch(std::string_view typed, Scope scope);
    bool empty() const { return m_query.empty(); }

    // Ranks the next row; true when it is found (at a rank finish may still take back).
    bool add(std::string_view foldedName, std::optional<std::string_view> foldedText,
             bool isAcronym);

    struct Kept {
        std::size_t row; // the how manieth row added, or an emoji's index (emoji::foundEntry)
        bool isEmoji;
        Rank rank;
        bool byMeaning;
    };
    // The rows found and, where the scope has them, the emoji, best rank first, the order met
    // kept within a rank, emoji last.
    std::vector<Kept> finish();

private:
    struct Candidate {
        std::size_t kept; // in m_kept
        std::string name;
        std::optional<std::string> text;
        bool isAcronym;
    };
    match::Query m_query;
    Scope m_scope;
    std::size_t m_added = 0;
    std::vector<Kept> m_kept;
    std::vector<Candidate> m_byTypo; // kept by a typo while it was still forgiven
};

// The rows of scope one of whose fields equals the query, then those where a field starts
// with it, then those where a word of a field does, then those that contain it anywhere, then
// those where one field has the query's words in any order, then those where the words are
// found with one typo in a word of four letters or more (an emoji's name and keywords count as
// one field there); case and accents ignored (foldedName, utf8text.h). Within a rank the
// window's order, emoticons first and emoji last, so that a row keeps its place among the rows
// of its rank as the query grows. A row appears once, at its best rank. Empty for a query
// with nothing to look for.
std::vector<Found> find(std::string_view query, Scope scope = {},
                        const Catalogs &catalogs = builtinCatalogs());

// The text --copy puts on the clipboard for key: a line printed by --list or --lookup gives
// its text; an emoticon name its code, a picture index its code, an acronym its meaning and
// a meaning its acronym, as a click on them in the window copies, from the first row that
// matches (compared as foldedName forms), the built-in rows before the user's, so that no
// user row changes what a built-in key copies. Nothing for an unknown key.
std::optional<std::string_view> copyText(std::string_view key,
                                         const Catalogs &catalogs = builtinCatalogs());

// The first acronym row whose meaning is exactly meaning (UTF-8), or -1: a meaning shared by
// several rows copies the acronym of the first. Constant time.
int firstRowWithMeaning(std::string_view meaning, const Catalogs &catalogs = builtinCatalogs());

// The first row of catalog picked by key that copies copied, or -1. Constant time.
int firstRowWithKey(Entry::Kind catalog, std::string_view key, std::string_view copied,
                    const Catalogs &catalogs = builtinCatalogs());

} // namespace zib::search
