#include "catalogs/palette.h"

#include "catalogs/preview.h"

namespace zib {

const char *const PaletteCodes[kPaletteCount] = {
    ":-)",  ":-O",  ";-)",  ":-S",  ":'(",  "<:o)", ":-D",  ":-P",  ":-(",  ":-$",  // 0
    ":-@",  "(6)",  "8-)",  "(Y)",  "(N)",  "(C)",  "(B)",  "(D)",  "(X)",  "(Z)",  // 10
    ":-[",  "(^)",  "(L)",  "(U)",  "(F)",  "(W)",  "(K)",  "(G)",  "(P)",  "(@)",  // 20
    "(&)",  "(I)",  "(8)",  "(*)",  "(E)",  "(O)",  "(sn)", "(T)",  "(mp)", "(so)", // 30
    "(pi)", "(au)", "(um)", "(co)", "(li)", "(ip)", "(ap)", "(pl)", "(~)",  "(S)",  // 40
    "(M)",  ":-#",                                                                  // 50
};

void iconoX_Click(int Index, platform::ILabel &muestra, platform::IClipboard &clipboard) {
    muestra.setFontSize(kCodeFontSize);
    if (Index >= 0 && Index < kPaletteCount)
        muestra.setCaption(QString::fromLatin1(PaletteCodes[Index]));
    CopyPreview(muestra, clipboard);
}

} // namespace zib
