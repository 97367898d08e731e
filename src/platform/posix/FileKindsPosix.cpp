#include "platform/posix/FileCalls.hpp"

#include <sys/statvfs.h>

// Where the system names neither its file systems' kinds nor their magic
// numbers: the kernel's own (its processes, its settings, its terminals)
// keep nothing on a disk, and say they have no blocks at all.
namespace bosco::files {

bool onADisk(int fd) {
    struct statvfs where {};
    return ::fstatvfs(fd, &where) == 0 && where.f_blocks != 0;
}

} // namespace bosco::files
