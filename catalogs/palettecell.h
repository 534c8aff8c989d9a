#pragma once

#include "platform/controls.h"

namespace zib {

// A click on cell Index: font size first, then the code, then the copy. An index outside
// the table leaves the preview's text and copies it again.
void iconoX_Click(int Index, platform::ILabel &muestra, platform::IClipboard &clipboard);

} // namespace zib
