#pragma once

// The picture palette: kPictures (catalogs/tables.h) in rows of kPaletteColumns.

#include "catalogs/tables.h"

namespace zib {

inline constexpr int kPaletteColumns = 13;

} // namespace zib
