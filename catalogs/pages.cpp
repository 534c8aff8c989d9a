#include "catalogs/pages.h"

namespace zib {

void lbl_X_Click(platform::ILabel &lbl_X, platform::IControl &Picture1, platform::IControl &ListaA,
                 platform::IControl &ListaB) {
    if (lbl_X.caption() == QLatin1String(kToAcronyms)) {
        lbl_X.setCaption(QString::fromLatin1(kToEmoticons));
        Picture1.setTop(kAwayTop);
        ListaA.setTop(kPageTop);
        ListaB.setTop(kPageTop);
    } else {
        lbl_X.setCaption(QString::fromLatin1(kToAcronyms));
        Picture1.setTop(kPageTop);
        ListaA.setTop(kAwayTop);
        ListaB.setTop(kAwayTop);
    }
}

} // namespace zib
