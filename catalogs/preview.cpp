#include "catalogs/preview.h"

namespace zib {

void ShowAndCopy(platform::ILabel &muestra, platform::IClipboard &clipboard, const QString &text,
                 double size) {
    muestra.setFontSize(size);
    ShowAndCopyText(muestra, clipboard, text);
}

void ShowAndCopyText(platform::ILabel &muestra, platform::IClipboard &clipboard,
                     const QString &text) {
    muestra.setCaption(text);
    CopyPreview(muestra, clipboard);
}

void CopyPreview(const platform::ILabel &muestra, platform::IClipboard &clipboard) {
    clipboard.clear();
    // Read back from the label: it holds the only copy of the text.
    clipboard.setText(muestra.caption());
}

} // namespace zib
