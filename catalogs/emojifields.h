#pragma once

// The fields the search compares for every emoji, in their folded form (foldedName,
// utf8text.h): its Spanish name, then each of its keywords. They are made at first use, once
// for the process, so that a program that searches no emoji never pays for them.

#include <cstddef>
#include <string_view>

namespace zib::emoji {

struct FoldedFields {
    const std::string_view *fields; // the name first
    std::size_t count;
};

// The folded fields of the emoji at index (emoji::at). Safe to call from any thread.
FoldedFields foldedFields(int index);

} // namespace zib::emoji
