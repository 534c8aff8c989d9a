#pragma once

#include "platform/controls.h"

namespace zib {

// Fills the name list and the parallel code list, then selects the first name.
void FillEmoticonLists(platform::IListBox &Lista1, platform::IListBox &Lista2);

// Shows and copies the code at the selected name's position.
void Lista1_Click(const platform::IListBox &Lista1, const platform::IListBox &Lista2,
                  platform::ILabel &muestra, platform::IClipboard &clipboard);

} // namespace zib
