#pragma once

#include "catalogs/acronymdata.h"

#include <QString>

namespace zib {

// The first row whose meaning is exactly `meaning`, or -1: a meaning shared by several rows
// copies the acronym of the first.
int firstRowWithMeaning(const QString &meaning);

} // namespace zib
