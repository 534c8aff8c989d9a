#include "catalogs/palettecell.h"

#include "catalogs/palette.h"
#include "catalogs/preview.h"

namespace zib {

void iconoX_Click(int Index, platform::ILabel &muestra, platform::IClipboard &clipboard) {
    muestra.setFontSize(kCodeFontSize);
    if (Index >= 0 && Index < kPaletteCount)
        muestra.setCaption(QString::fromLatin1(PaletteCodes[Index]));
    CopyPreview(muestra, clipboard);
}

} // namespace zib
