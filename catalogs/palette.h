#pragma once

#include "platform/controls.h"

namespace zib {

inline constexpr int kPaletteCount = 52;
inline constexpr int kPaletteColumns = 13;

// The code each palette cell copies, by cell index.
extern const char *const PaletteCodes[kPaletteCount];

// What each cell's picture shows, in Spanish, for screen readers.
extern const char *const PaletteDescriptions[kPaletteCount];

// Where cell n sits inside the palette box, in twips: 13 to a row, 375 twips apart.
constexpr int PaletteCellLeft(int n) {
    return 75 + 375 * (n % kPaletteColumns);
}
constexpr int PaletteCellTop(int n) {
    return 75 + 375 * (n / kPaletteColumns);
}

// A click on cell Index: font size first, then the code, then the copy. An index outside
// the table leaves the preview's text and copies it again.
void iconoX_Click(int Index, platform::ILabel &muestra, platform::IClipboard &clipboard);

} // namespace zib
