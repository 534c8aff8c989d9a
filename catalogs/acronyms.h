#pragma once

#include "catalogs/acronymdata.h"

#include <string_view>

namespace zib {

// The first row whose meaning is exactly `meaning` (UTF-8), or -1: a meaning shared by several
// rows copies the acronym of the first.
int firstRowWithMeaning(std::string_view meaning);

} // namespace zib
