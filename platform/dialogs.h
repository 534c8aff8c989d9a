#pragma once

#include <QString>

namespace platform {

inline constexpr int vbInformation = 64;
inline constexpr int vbOK = 1;

// A modal message box with one OK button; the buttons value adds the information icon (64).
// An empty title shows the application's title. Lines may be joined by CR LF. Returns vbOK.
int showMessageBox(const QString &prompt, int buttons, const QString &title);

} // namespace platform
