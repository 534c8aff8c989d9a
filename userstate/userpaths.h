#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zib {

// Reads one environment variable: its value, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char *(const char *)>;

// The process's own environment, with the home folder from the password database when HOME
// is unset or no absolute path.
EnvironmentLookup processEnvironment();

// Where ZIB keeps the user's files, after the XDG base directories: settings and the user's
// own rows in $XDG_CONFIG_HOME/zib (default ~/.config/zib), what it remembers between runs
// in $XDG_STATE_HOME/zib (default ~/.local/state/zib). A variable that is empty or holds a
// relative path is ignored, as the base directories say. Nothing when no absolute home
// folder is known either.
struct UserPaths {
    std::string configFolder;
    std::string stateFolder;

    std::string emoticons() const { return configFolder + "/emoticons.tsv"; }
    std::string acronyms() const { return configFolder + "/acronyms.tsv"; }
    std::string favorites() const { return configFolder + "/favorites.tsv"; }
    std::string recent() const { return stateFolder + "/recent.tsv"; }
    std::string settings() const { return configFolder + "/settings"; }
};

std::optional<UserPaths> userPaths(const EnvironmentLookup &environment);

} // namespace zib
