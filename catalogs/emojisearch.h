#pragma once

// The emoji as the search finds them: by the folded form (foldedName, utf8text.h) of their
// Spanish name and of each of their keywords, made at build time with the emoji tables and
// read where they lie.

#include "catalogs/entry.h"
#include "text/match.h"

#include <vector>

namespace zib::emoji {

struct FoundEmoji {
    int index; // emoji::at
    match::Rank rank;
};

// The emoji that query finds, each at its best rank over its fields (match.h), in CLDR's
// order. A form with a skin tone has its own name and tone besides its emoji's fields, and
// is found only where it matches better than its emoji without tone (by the tone's name): the
// user's tone is the window's to apply, and six rows of one emoji would crowd out the rest.
// Safe to call from any thread.
std::vector<FoundEmoji> find(const match::Query &query);

// True when a word of an emoji's name or keywords starts with word (folded).
bool startsAWord(std::string_view word);

// The entry of the emoji at index (entryOf, emoji.h), made the first time it is asked for and
// kept for the process, so that a search result can point at it. Safe from any thread.
const Entry &foundEntry(int index);

} // namespace zib::emoji
