#pragma once

namespace zib {

// One row of the acronym page: the acronym and its Spanish meaning.
struct AcronymRow {
    const char *acronym; // UTF-8 text
    const char *meaning; // UTF-8 text
};

inline constexpr int kAcronymCount = 306;

// Rows in display order; a row's index is its position in the acronym list.
// Acronyms and meanings both repeat (see the unit test for the exact sets), so
// neither column is a key on its own.
extern const AcronymRow kAcronymRows[kAcronymCount];

// The rows in the order the meanings list shows them, computed once so that no collator
// runs in the program.
extern const short kMeaningOrder[kAcronymCount];

} // namespace zib
