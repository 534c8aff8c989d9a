#pragma once

#include <string>

namespace zib {

// One entry of the catalogs as the window and the command line offer it: an emoticon name,
// a picture, an acronym, a meaning or an emoji, with what a click on it copies.
struct Entry {
    enum class Kind {
        Emoticon, // a name in the emoticon list: copies its code
        Picture,  // a cell of the palette: copies its code
        Acronym,  // an acronym in its list: copies its meaning
        Meaning,  // a meaning in its list: copies the acronym of the first row with it
        Emoji,    // a Unicode emoji by its Spanish name: copies the emoji; row is its index
    };
    Kind kind = Kind::Emoticon;
    int row = -1;          // in its catalog; -1 for a recalled entry no catalog holds now
    bool usersOwn = false; // a row of the user's own files
    std::string key; // what it is picked by, and named by in --copy and the recent/favourite files
    std::string copied; // what a click copies
    std::string shown;  // what its line shows
    std::string spoken; // what a screen reader says: "Angel 1, (A)"
};

// What a click on an emoticon or a picture puts on the clipboard: its code, the emoji that
// means what it shows, or both ("(L) ❤️"). An entry with no emoji copies its text.
enum class CopyAs { Code, Emoji, Both };

// The entry picked by key that copies copied: its line shows "key → copied", a screen reader
// says "key, copied".
Entry makeEntry(Entry::Kind kind, int row, bool usersOwn, std::string key, std::string copied);

// The same entry to the lists the user keeps (recent entries, favourites), which hold an
// entry by its key and what it copies.
bool sameKeyAndCopied(const Entry &a, const Entry &b);

// "key<TAB>copied": how --list prints an entry and the user's lists keep it.
std::string line(const Entry &entry);

} // namespace zib
