/*
 * Provides a private folder under the temporary directory when XDG_RUNTIME_DIR is unset or empty.
 * fillInRuntimeFolder gets it from the overload that picks directory and user name, which leaves
 * making and checking it to the other one. main calls this before claim, since
 * placeFromEnvironment reads the variable set here.
 */
#include "instance/runtimefolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zib::instance {

RuntimeFolder privateRuntimeFolder(const std::string &tempDir, const std::string &userName) {
    RuntimeFolder folder;
    const std::string path = tempDir + "/runtime-" + userName;
    // A folder left by an earlier run is expected, so EEXIST passes and the checks below decide.
    if (mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        folder.problem = "cannot make " + path + ": " + std::strerror(errno);
        return folder;
    }
    // lstat: a link planted by someone else is no folder of ours, wherever it leads.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        folder.problem = path + " is no folder";
        return folder;
    }
    if (info.st_uid != geteuid()) {
        folder.problem = path + " belongs to another user";
        return folder;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        folder.problem = path + " is open to other users";
        return folder;
    }
    folder.path = path;
    return folder;
}

RuntimeFolder privateRuntimeFolder() {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string tempDir = tmpdir && *tmpdir ? tmpdir : "/tmp";
    while (tempDir.size() > 1 && tempDir.back() == '/')
        tempDir.pop_back();
    const passwd *user = getpwuid(geteuid());
    // A user without a name gets the number instead, as in "/tmp/runtime-1000".
    const std::string userName =
        user && user->pw_name && *user->pw_name ? user->pw_name : std::to_string(geteuid());
    return privateRuntimeFolder(tempDir, userName);
}

RuntimeFolder fillInRuntimeFolder() {
    const char *set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return {};
    RuntimeFolder folder = privateRuntimeFolder();
    if (!folder.path.empty())
        setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
    return folder;
}

} // namespace zib::instance
