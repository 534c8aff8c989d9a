#pragma once

#include "catalogs/acronymdata.h"
#include "platform/controls.h"

#include <QString>

#include <array>

namespace zib {

// The acronym table as the window keeps it: column 0 the acronym, column 1 the meaning.
using AcronymCells = std::array<std::array<QString, 2>, kAcronymCount>;
inline constexpr int kLastAcronymRow = kAcronymCount - 1;

// Writes the table, then lists the acronyms in row order and the meanings in kMeaningOrder.
void FillAcronymLists(AcronymCells &AcronymTable, platform::IListBox &ListaA,
                      platform::IListBox &ListaB);

// The selected acronym's position is its row: shows and copies that row's meaning.
void ListaA_Click(const AcronymCells &AcronymTable, const platform::IListBox &ListaA,
                  platform::ILabel &muestra, platform::IClipboard &clipboard);

// Shows and copies the acronym of the first row whose meaning equals the selected one.
void ListaB_Click(const AcronymCells &AcronymTable, const platform::IListBox &ListaB,
                  platform::ILabel &muestra, platform::IClipboard &clipboard);

} // namespace zib
