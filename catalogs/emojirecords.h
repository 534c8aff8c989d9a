#pragma once

// The layout of the generated emoji tables (tools/emojigen writes them, emoji.cpp reads
// them): every text is a slice of one constant blob, so the tables need no constructor and
// cost nothing until they are read.

#include <cstdint>

namespace zib::emoji::records {

struct Slice {
    std::uint32_t offset;
    std::uint16_t length;
};

struct EmojiRecord {
    Slice text;
    Slice name;
    Slice keywords; // joined by " | "
    Slice subgroup;
    std::uint8_t group;     // an emoji::Group
    std::uint8_t tone;      // 0 none, 1-5 one skin tone throughout, 6 mixed tones
    std::uint8_t toneForms; // for an emoji without tone: how many tone forms follow it
    std::uint8_t baseBack;  // for a tone form: how many rows back its emoji without tone is
};

struct CodeEmojiRecord {
    Slice emoji; // empty where no emoji fits
    Slice why;
};

} // namespace zib::emoji::records
