#pragma once

#include "platform/controls.h"

namespace zib {

// One named emoticon: the name shown in the list and the code it copies (UTF-8).
struct Emoticon {
    const char *name;
    const char *code;
};

inline constexpr int kEmoticonCount = 88;
extern const Emoticon kEmoticons[kEmoticonCount];

// Fills the name list and the parallel code list, then selects the first name.
void FillEmoticonLists(platform::IListBox &Lista1, platform::IListBox &Lista2);

// Shows and copies the code at the selected name's position.
void Lista1_Click(const platform::IListBox &Lista1, const platform::IListBox &Lista2,
                  platform::ILabel &muestra, platform::IClipboard &clipboard);

} // namespace zib
