#pragma once

#include "platform/posix/Descriptors.hpp"

#include <optional>
#include <string>

#include <sys/stat.h>

// Paths followed one name at a time on descriptors, so that what is looked at
// is what is then used: no one can swap a name between the look and the use.
// A symbolic link on the way is followed only when it is the player's own or
// root's, wherever it lies and whichever part of the path it is: another
// user's link could otherwise choose which of the player's files a save
// replaces. Where the kernel refuses a link itself (fs.protected_symlinks)
// it refuses it for the same reason; here the rule holds in every directory.
// In a user namespace that does not map root, where root's links show as
// the overflow uid's, such a link is followed in a directory of that uid
// that no one else may write in: the system's own, as /var/run or /proc/self.
namespace bosco {

// Where a path ends: the directory that holds its last name (opened for
// looking only), that name once the links are followed, and what is there
// now, if anything. What is there is looked at, never opened: the caller
// opens it as it means to use it, and checks that it is what was looked at.
struct PathEnd {
    FileDescriptor directory;
    std::string name;
    bool found = false;  // whether anything is there
    struct stat info {}; // of what is there
};

// The end of `path` (relative to the current directory or absolute). A link
// at the end is followed, a dangling one to where it points. Nothing when a
// part on the way is missing, no directory, a link not to be followed (errno
// EACCES, as the kernel says for a link it protects) or a loop (ELOOP).
std::optional<PathEnd> walkTo(const std::string& path);

// The directory `path` names, opened for looking only, or not valid (errno
// says why). With `makeMissing`, the directories missing on the way are made,
// for the player alone.
FileDescriptor walkToDirectory(const std::string& path, bool makeMissing = false);

} // namespace bosco
