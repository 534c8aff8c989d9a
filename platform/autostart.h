#pragma once

#include <QString>

namespace zib::platform {

// The user's autostart entry for zib, $XDG_CONFIG_HOME/autostart/zib.desktop
// (~/.config/autostart/zib.desktop where XDG_CONFIG_HOME is unset).
QString autostartEntryPath();

// True while the entry is a desktop entry that runs zib and no desktop has switched it off
// (Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false, which their session settings
// write into the same file).
bool startsWithSession();

// Switches the entry on or off. On: writes ZIB's own entry, which runs `zib --hidden`, where
// there is none, and switches an entry of zib's that is off on again, keeping every other
// line. Off: removes ZIB's own entry as it wrote it, and writes Hidden=true into one the user
// changed, keeping every other line. A file is replaced whole at the entry's own path (a
// symbolic link there is replaced, its target left alone), and the folder is made when
// missing. An entry that is no desktop entry of zib's is left as it is. False, with the
// reason in *error, when the entry could not be written or removed, or is not zib's.
bool setStartsWithSession(bool start, QString *error);

} // namespace zib::platform
