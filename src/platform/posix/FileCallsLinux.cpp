#include "platform/posix/Descriptors.hpp"
#include "platform/posix/FileCalls.hpp"
#include "platform/posix/FileSync.hpp"

#include <cerrno>
#include <cstddef>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// Linux's own forms: O_TMPFILE named through /proc/self/fd, open file
// description locks, RENAME_EXCHANGE and getdents64.
namespace bosco {

namespace {

int exchangeItself(int fromDirectory, const char* from, int toDirectory, const char* to) {
    return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_EXCHANGE);
}

} // namespace

int (*exchangeFiles)(int fromDirectory, const char* from, int toDirectory,
                     const char* to) = exchangeItself;

namespace files {

int openUnnamed(int directory) {
    // Named through /proc/self/fd once written: without it only a
    // privileged process could give such a file a name.
    if (!FileDescriptor(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC)).valid()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = openFile(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A kernel or a file system that does not know the flag.
    if (fd < 0 && (errno == EISDIR || errno == EINVAL)) {
        errno = EOPNOTSUPP;
    }
    return fd;
}

bool nameUnnamed(int fd, int directory, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0;
}

bool lockWhole(int fd, bool exclusive) {
    struct flock whole {};
    whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

int renameOnto(int fromDirectory, const char* from, int toDirectory, const char* to) {
    return ::renameat2(fromDirectory, from, toDirectory, to, 0);
}

void forEachName(int directory, void (*each)(const char* name, void* context), void* context) {
    alignas(dirent64) char entries[4096];
    for (;;) {
        const auto got = ::getdents64(directory, entries, sizeof entries);
        if (got <= 0) {
            return;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            each(entry->d_name, context);
            at += entry->d_reclen;
        }
    }
}

} // namespace files
} // namespace bosco
