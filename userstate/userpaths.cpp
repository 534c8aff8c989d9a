/*
 * Works out the folders for settings and state from environment variables. userPaths asks
 * baseFolder for each of them, which tries the XDG variable, then HOME, and lets absolute reject
 * values it cannot use. The lookup is passed in, so another function can stand in for the process
 * environment.
 */
#include "userstate/userpaths.h"

#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace zib {

namespace {

std::optional<std::string> absolute(const char *value) {
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    std::string path(value);
    // Trailing slashes go, but "/" itself stays: "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Below $variable when that is an absolute path, else below the home folder.
std::optional<std::string> baseFolder(const EnvironmentLookup &environment, const char *variable,
                                      const char *underHome) {
    if (auto set = absolute(environment(variable)))
        return *set + "/zib";
    if (auto home = absolute(environment("HOME")))
        return (*home == "/" ? std::string() : *home) + underHome + "/zib";
    return std::nullopt;
}

} // namespace

EnvironmentLookup processEnvironment() {
    return [](const char *name) -> const char * {
        const char *value = std::getenv(name);
        if (std::string_view(name) != "HOME" || (value != nullptr && value[0] == '/'))
            return value;
        // getpwuid returns static storage that a later call may overwrite; absolute copies the
        // value at once.
        const passwd *entry = ::getpwuid(::getuid());
        return entry != nullptr ? entry->pw_dir : nullptr;
    };
}

std::optional<UserPaths> userPaths(const EnvironmentLookup &environment) {
    auto config = baseFolder(environment, "XDG_CONFIG_HOME", "/.config");
    auto state = baseFolder(environment, "XDG_STATE_HOME", "/.local/state");
    // One folder without the other counts as nothing.
    if (!config || !state)
        return std::nullopt;
    return UserPaths{*config, *state};
}

} // namespace zib
