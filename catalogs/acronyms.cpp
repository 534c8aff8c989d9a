#include "catalogs/acronyms.h"

#include "catalogs/preview.h"

namespace zib {

void FillAcronymLists(AcronymCells &AcronymTable, platform::IListBox &ListaA,
                      platform::IListBox &ListaB) {
    for (int r = 0; r < kAcronymCount; ++r) {
        AcronymTable[r][0] = QString::fromUtf8(kAcronymRows[r].acronym);
        AcronymTable[r][1] = QString::fromUtf8(kAcronymRows[r].meaning);
    }
    for (int r = 0; r <= kLastAcronymRow; ++r) {
        ListaA.append(AcronymTable[r][0]);
        ListaB.append(AcronymTable[kMeaningOrder[r]][1]);
    }
    ListaA.repaintNow();
}

void ListaA_Click(const AcronymCells &AcronymTable, const platform::IListBox &ListaA,
                  platform::ILabel &muestra, platform::IClipboard &clipboard) {
    muestra.setFontSize(kAcronymFontSize);
    const int p = ListaA.selectedIndex();
    if (p < 0 || p > kLastAcronymRow)
        return; // no row selected: nothing to show
    ShowAndCopyText(muestra, clipboard, AcronymTable[p][1]);
}

void ListaB_Click(const AcronymCells &AcronymTable, const platform::IListBox &ListaB,
                  platform::ILabel &muestra, platform::IClipboard &clipboard) {
    muestra.setFontSize(kAcronymFontSize);
    const QString selected = ListaB.selectedText();
    for (int r = 0; r <= kLastAcronymRow; ++r) {
        if (AcronymTable[r][1] == selected) {
            ShowAndCopyText(muestra, clipboard, AcronymTable[r][0]);
            return;
        }
    }
}

} // namespace zib
