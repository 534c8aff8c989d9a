#pragma once

// The user's choices that outlive a run, as "name=value" lines in $XDG_CONFIG_HOME/zib/settings
// (by default ~/.config/zib/settings), replaced whole so that a crash or a full disk never
// leaves half of it. The standard library only.

#include "userstate/userpaths.h"

#include <map>
#include <optional>
#include <string>

namespace zib::settings {

class Settings {
public:
    explicit Settings(std::string path);
    // The file in the user's configuration folder; nothing when no home folder is known.
    static std::optional<Settings> forUser(const EnvironmentLookup &environment);

    const std::string &path() const { return m_path; }

    // Off when the file or its line is missing or unreadable.
    bool insertIntoFocusedWindow() const;
    // False, with the reason in error, when the file still holds what it held.
    bool setInsertIntoFocusedWindow(bool on, std::string &error);

private:
    std::map<std::string, std::string> read() const;

    std::string m_path;
};

} // namespace zib::settings
