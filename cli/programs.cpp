/*
 * Tries two paths built from the folder that /proc/self/exe resolves to and returns the first one
 * access() finds executable, the private folder before the executable's own.
 */
#include "cli/programs.h"

#include <climits>

#include <unistd.h>

namespace zib::cli {

namespace {

// The folder of this executable, symbolic links resolved.
std::string ownFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    // readlink() writes no terminating NUL, so the length has to come from n.
    const std::string_view exe(path, std::size_t(n));
    return std::string(exe.substr(0, exe.rfind('/')));
}

} // namespace

std::string privateProgram(std::string_view name) {
    const std::string folder = ownFolder();
    if (folder.empty())
        return {};
    for (const std::string &candidate : {folder + "/" ZIB_PRIVATE_RELATIVE "/" + std::string(name),
                                         folder + "/" + std::string(name)})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

} // namespace zib::cli
