/*
 * Reads a user's file up to a limit, replaces it by way of a temporary file and a rename, clears
 * leftover temporaries and moves a file out of the way. replaceUserFile and removeAbandonedWrites
 * share targetOf and temporaryPrefix, so the cleaner looks in the folder and for the names the
 * writer uses. None of these functions takes a UserFileLock itself: a caller that reads, changes
 * and writes back has to hold one around the whole sequence. Failures come back as text in error.
 */
#include "userstate/userfiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zib {

namespace {

std::string reason(int code) {
    return std::strerror(code);
}

// The folder part of path ("." for a bare name).
std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes folder and the folders above it that are missing, private to the user.
bool makeFolders(const std::string &folder, std::string &error) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        error = folder + " is no folder";
        errno = ENOTDIR;
        return false;
    }
    const std::string above = folderOf(folder);
    if (above != folder && !makeFolders(above, error))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        // errno is saved before the message is built, since callers such as UserFileLock read it
        // after a failure.
        const int code = errno;
        error = "cannot make " + folder + ": " + reason(code);
        errno = code;
        return false;
    }
    return true;
}

// The last part of path.
std::string nameOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the temporary file of a write to target is called, less its six random characters.
std::string temporaryPrefix(const std::string &target) {
    return "." + nameOf(target) + ".zib-write-";
}

// Where a write to path lands: the target of a symbolic link, path itself otherwise.
std::string targetOf(const std::string &path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // A dangling link: write where it points, taken from the link's own folder.
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0)
        return path;
    const std::string pointed(link, std::size_t(length));
    // A relative link counts from its own folder: "/a/b" pointing to "../c/d" gives "/a/../c/d".
    return pointed[0] == '/' ? pointed : folderOf(path) + "/" + pointed;
}

// write may take only part of the bytes, so what it took is cut off the front and the rest is
// tried again. Empty input succeeds without a call.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

} // namespace

FileStamp stampOf(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return {true, static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec,
            static_cast<unsigned long long>(info.st_ino)};
}

FileContents readUserFile(const std::string &path, std::size_t maxBytes) {
    FileContents file;
    // O_NONBLOCK keeps open from waiting for a writer when path is a FIFO; the fstat check below
    // then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.status =
            errno == ENOENT || errno == ENOTDIR ? FileContents::Missing : FileContents::Unreadable;
        file.error = reason(errno);
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.status = FileContents::Unreadable;
        file.error = "not a plain file";
        ::close(fd);
        return file;
    }
    file.status = FileContents::Read;
    file.bytes.reserve(std::min<std::size_t>(std::size_t(info.st_size), maxBytes + 1));
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.status = FileContents::Unreadable;
            file.error = reason(errno);
            break;
        }
        if (got == 0)
            break;
        // Checked before appending, so exactly maxBytes still passes. With a limit of 10000, a
        // first read of 8192 and a second of 1809 make 10001 and end as TooLarge. A file that
        // grows while it is read is caught too.
        if (file.bytes.size() + std::size_t(got) > maxBytes) {
            file.status = FileContents::TooLarge;
            break;
        }
        file.bytes.append(buffer, std::size_t(got));
    }
    ::close(fd);
    if (file.status != FileContents::Read)
        file.bytes.clear();
    return file;
}

bool replaceUserFile(const std::string &path, std::string_view contents, std::string &error) {
    // Resolving the link first puts the temporary file in the target's own folder; rename cannot
    // cross file systems.
    const std::string target = targetOf(path);
    const std::string folder = folderOf(target);
    if (!makeFolders(folder, error))
        return false;
    std::string temporary = folder + "/" + temporaryPrefix(target) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        error = "cannot write in " + folder + ": " + reason(failure);
        errno = failure;
        return false;
    }
    // Held until the file is renamed or removed: a later start leaves a locked one alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // A file being replaced keeps its permissions; a new one is the user's alone.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    // fsync has to come before the rename, otherwise a crash could leave the new name on a file
    // whose data never reached the disk.
    bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    int code = errno;
    // close reports what a network file system could not store.
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        error = "cannot write " + target + ": " + reason(code);
        errno = code;
        return false;
    }
    // The rename itself is on the disk once the folder is.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

std::vector<std::string> removeAbandonedWrites(const std::string &path,
                                               std::chrono::seconds minimumAge) {
    std::vector<std::string> removed;
    const std::string target = targetOf(path);
    const std::string folder = folderOf(target);
    const std::string prefix = temporaryPrefix(target);
    DIR *listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return removed;
    const std::time_t now = std::time(nullptr);
    while (const dirent *item = ::readdir(listing)) {
        const std::string name = item->d_name;
        // The length must fit exactly: for "recent.tsv" the prefix has 22 characters, so only
        // names of 28 are looked at.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string candidate = folder + "/" + name;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // The lock is tried last, so only the user's own old plain files are ever locked. At the
        // default age a file changed 59 seconds ago stays and one changed 60 seconds ago may go.
        // The descriptor stays open past the unlink, which keeps the lock held until the name is
        // gone.
        const bool abandoned =
            ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            now - info.st_mtime >= minimumAge.count() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned && ::unlink(candidate.c_str()) == 0)
            removed.push_back(candidate);
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

std::string setAside(const std::string &path, std::string &error) {
    for (int number = 0; number < 1000; ++number) {
        const std::string aside =
            path + ".broken" + (number == 0 ? std::string() : "." + std::to_string(number));
        // The check for a free name and the move are one step, so no other process can take the
        // name in between.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS) {
            error = reason(errno);
            return {};
        }
        // A file system without that rename: a second name, taken only where it is free.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST)
            continue;
        error = reason(errno);
        return {};
    }
    error = "every name up to " + path + ".broken.999 is taken";
    return {};
}

// The lock is on a file of its own because replaceUserFile puts a new inode at path, and a flock
// on the old one would no longer keep newcomers out. Every failure here leaves m_fd at -1, so
// locked() is false.
UserFileLock::UserFileLock(const std::string &path, std::chrono::milliseconds timeout,
                           std::string &error) {
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, error)) {
        m_errorNumber = errno;
        return;
    }
    const std::string lockPath = folder + "/." + nameOf(path) + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errorNumber = errno;
        error = "cannot lock " + path + " (" + lockPath + ": " + reason(m_errorNumber) + ")";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // flock has no timeout of its own, so it is polled every 5 ms. The first try comes before the
    // deadline is looked at, so a timeout of zero still makes one attempt.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            m_errorNumber = errno;
            error = m_errorNumber == EWOULDBLOCK
                        ? "another ZIB keeps " + path + " locked"
                        : "cannot lock " + path + ": " + reason(m_errorNumber);
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_fd = fd;
}

// Closing the descriptor releases the flock. The lock file stays: removing it could let one
// process lock the old inode while another locks a new one.
UserFileLock::~UserFileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace zib
