#pragma once

#include <QString>

namespace zib::platform {

// The user's autostart entry for zib, $XDG_CONFIG_HOME/autostart/zib.desktop
// (~/.config/autostart/zib.desktop where XDG_CONFIG_HOME is unset).
QString autostartEntryPath();

// True while the entry is there and no desktop has switched it off (Hidden=true, or GNOME's
// X-GNOME-Autostart-enabled=false, which their session settings write into the same file).
bool startsWithSession();

// Writes the entry, which runs `zib --hidden`, or removes it; the folder is made when
// missing. False, with the reason in *error, when the file cannot be written or removed.
bool setStartsWithSession(bool start, QString *error);

} // namespace zib::platform
