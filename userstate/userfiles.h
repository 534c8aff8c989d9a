#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zib {

// A file of the user's read whole, as far as a limit.
struct FileContents {
    enum Status { Read, Missing, TooLarge, Unreadable };
    Status status = Missing;
    std::string bytes;
    std::string error; // why it could not be read, for Unreadable
};

// What a file looked like when it was last read or written, to tell whether it changed.
struct FileStamp {
    bool exists = false;
    long long size = 0;
    long long modifiedNs = 0;
    unsigned long long inode = 0;

    bool operator==(const FileStamp &other) const {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs &&
               inode == other.inode;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
FileStamp stampOf(const std::string &path);

// Reads path whole; a file larger than maxBytes is TooLarge and nothing of it is kept.
FileContents readUserFile(const std::string &path, std::size_t maxBytes);

// Replaces the file at path with contents so that it holds either the old or the new
// contents whatever happens (a crash, a full disk): the new ones go to a temporary file in
// the same folder (".NAME.zib-write-XXXXXX", locked while it is written), are flushed to
// the disk, and take the old one's place by a rename. A symbolic link is followed, so its
// target is replaced and the link stays. Missing folders are made, private to the user.
// False, with the reason in error and its errno value in errno, when the file still holds
// what it held before.
bool replaceUserFile(const std::string &path, std::string_view contents, std::string &error);

// Removes the temporary files replaceUserFile left beside path when its process was killed
// in the middle of a write: only names of that pattern, only files older than minimumAge,
// and only those no running writer holds locked. Returns the paths removed.
std::vector<std::string>
removeAbandonedWrites(const std::string &path,
                      std::chrono::seconds minimumAge = std::chrono::seconds(60));

// Moves the file at path aside to the first free name of path + ".broken", ".broken.1",
// ".broken.2", ... and never over a file that is there. The name it took, or nothing with
// the reason in error.
std::string setAside(const std::string &path, std::string &error);

// An exclusive lock for everyone who reads, changes and replaces the file at path: flock on
// the hidden file ".NAME.lock" beside it, held until the object goes.
class UserFileLock {
public:
    // Waits up to timeout for the lock; locked() says whether it was taken, error why not.
    UserFileLock(const std::string &path, std::chrono::milliseconds timeout, std::string &error);
    ~UserFileLock();
    UserFileLock(const UserFileLock &) = delete;
    UserFileLock &operator=(const UserFileLock &) = delete;

    bool locked() const { return m_fd >= 0; }
    // Why it was not taken, an errno value (EWOULDBLOCK: another writer kept it).
    int errorNumber() const { return m_errorNumber; }

private:
    int m_fd = -1;
    int m_errorNumber = 0;
};

} // namespace zib
