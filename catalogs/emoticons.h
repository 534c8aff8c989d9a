#pragma once

// The emoticon table: plain data, no toolkit, so the command line reads it too.

namespace zib {

// One named emoticon: the name shown in the list and the code it copies (UTF-8).
struct Emoticon {
    const char *name;
    const char *code;
};

inline constexpr int kEmoticonCount = 88;
extern const Emoticon kEmoticons[kEmoticonCount];

} // namespace zib
