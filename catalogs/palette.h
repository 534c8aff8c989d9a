#pragma once

// The picture palette's table: plain data, no toolkit, so the command line reads it too.

namespace zib {

inline constexpr int kPaletteCount = 52;
inline constexpr int kPaletteColumns = 13;

// The code each palette cell copies, by cell index.
extern const char *const PaletteCodes[kPaletteCount];

// What each cell's picture shows, in Spanish, for screen readers.
extern const char *const PaletteDescriptions[kPaletteCount];

} // namespace zib
