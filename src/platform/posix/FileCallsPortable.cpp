#include "platform/posix/FileCalls.hpp"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The forms any POSIX system has: a named temporary file, flock, which
// belongs to the open file as Linux's open file description locks do, and
// readdir. How two names are exchanged, if at all, is a file of its own.
namespace bosco {

namespace files {

int openUnnamed(int) {
    errno = EOPNOTSUPP;
    return -1;
}

bool nameUnnamed(int, int, const char*) {
    errno = EOPNOTSUPP;
    return false;
}

bool lockWhole(int fd, bool exclusive) {
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

int renameOnto(int fromDirectory, const char* from, int toDirectory, const char* to) {
    return ::renameat(fromDirectory, from, toDirectory, to);
}

void forEachName(int directory, void (*each)(const char* name, void* context), void* context) {
    // fdopendir takes the descriptor for its own, and closedir closes it.
    DIR* listing = ::fdopendir(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        each(entry->d_name, context);
    }
    ::closedir(listing);
}

} // namespace files
} // namespace bosco
