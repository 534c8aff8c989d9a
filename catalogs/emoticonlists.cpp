#include "catalogs/emoticonlists.h"

#include "catalogs/emoticons.h"
#include "catalogs/preview.h"

namespace zib {

void FillEmoticonLists(platform::IListBox &Lista1, platform::IListBox &Lista2) {
    for (const Emoticon &e : kEmoticons)
        Lista1.append(QString::fromUtf8(e.name));
    Lista1.repaintNow();
    for (const Emoticon &e : kEmoticons)
        Lista2.append(QString::fromUtf8(e.code));
    Lista2.repaintNow();
    // Raises Lista1_Click, which reads Lista2: so the codes must be in place first.
    Lista1.setSelectedIndex(0);
}

void Lista1_Click(const platform::IListBox &Lista1, const platform::IListBox &Lista2,
                  platform::ILabel &muestra, platform::IClipboard &clipboard) {
    muestra.setFontSize(kCodeFontSize);
    ShowAndCopyText(muestra, clipboard, Lista2.itemText(Lista1.selectedIndex()));
}

} // namespace zib
