#pragma once

#include <string>
#include <string_view>

namespace zib {

// A file of the user's read whole, as far as a limit.
struct FileContents {
    enum Status { Read, Missing, TooLarge, Unreadable };
    Status status = Missing;
    std::string bytes;
    std::string error; // why it could not be read, for Unreadable
};

// Reads path whole; a file larger than maxBytes is TooLarge and nothing of it is kept.
FileContents readUserFile(const std::string &path, std::size_t maxBytes);

// Replaces the file at path with contents so that it holds either the old or the new
// contents whatever happens (a crash, a full disk): the new ones go to a temporary file in
// the same folder, are flushed to the disk, and take the old one's place by a rename. A
// symbolic link is followed, so its target is replaced and the link stays. Missing folders
// are made, private to the user. False, with the reason in error, when the file still holds
// what it held before.
bool replaceUserFile(const std::string &path, std::string_view contents, std::string &error);

} // namespace zib
