#pragma once

#include "platform/controls.h"

namespace zib {

inline constexpr double kCodeFontSize = 18;    // emoticon codes
inline constexpr double kAcronymFontSize = 10; // acronyms and their meanings

// The step every selection ends in: sets the preview's font size, shows the text, empties the
// clipboard and puts the preview's own text back on it as plain text.
void ShowAndCopy(platform::ILabel &muestra, platform::IClipboard &clipboard, const QString &text,
                 double size);

// ShowAndCopy after its first step, for handlers that set the size before they look the text
// up.
void ShowAndCopyText(platform::ILabel &muestra, platform::IClipboard &clipboard,
                     const QString &text);

// The last two steps alone: the preview's text as it stands onto the clipboard.
void CopyPreview(const platform::ILabel &muestra, platform::IClipboard &clipboard);

} // namespace zib
