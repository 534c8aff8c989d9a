/*
 * Works out the channel's socket and lock paths from a runtime folder and a display name, without
 * creating anything on disk. placeFor checks the folder first and returns early with only problem
 * set when a check fails; claim takes the empty socket as having no channel.
 */
#include "instance/place.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace zib::instance {

namespace {

// The display's name as a file name: the screen number dropped (":0.0" is ":0"), and every
// character outside a safe set replaced, so no display name can reach another folder.
std::string displayKey(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    // The dot is looked for after the last colon, so a host name keeps its own: "a.b:0.1" is cut
    // to "a.b:0" and becomes "a.b_0". Without a colon nothing is cut.
    const std::size_t dot = display.find('.', colon == std::string_view::npos ? 0 : colon + 1);
    if (colon != std::string_view::npos && dot != std::string_view::npos)
        display = display.substr(0, dot);
    std::string key(display);
    for (char &c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) &&
            c != '.' && c != '-')
            c = '_';
    return key.empty() ? std::string("default") : key;
}

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

Place placeFor(std::string_view runtimeDir, std::string_view display) {
    Place place;
    const std::string folder(runtimeDir);
    if (folder.empty()) {
        place.problem = "XDG_RUNTIME_DIR is not set";
        return place;
    }
    struct stat info {};
    // stat follows links, so a link to a private folder is accepted here, unlike in
    // privateRuntimeFolder.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        place.problem = "XDG_RUNTIME_DIR " + folder + " is no folder";
        return place;
    }
    if (info.st_uid != geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        place.problem = "XDG_RUNTIME_DIR " + folder + " is not private to this user";
        return place;
    }
    const std::string stem = folder + "/zib-" + displayKey(display);
    place.socket = stem + ".socket";
    place.lock = stem + ".lock";
    return place;
}

std::string displayFromEnvironment() {
    const std::string display = environment("DISPLAY");
    return display.empty() ? environment("WAYLAND_DISPLAY") : display;
}

Place placeFromEnvironment() {
    return placeFor(environment("XDG_RUNTIME_DIR"), displayFromEnvironment());
}

} // namespace zib::instance
