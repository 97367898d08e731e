/*
 * Sorts an open file by the type number fstatfs reports for its file system; a save asks this
 * before it writes over the old file in place.
 */
#include "platform/posix/FileCalls.hpp"

#include <linux/magic.h>
#include <sys/vfs.h>

// Linux's file systems by their magic numbers.
namespace bosco::files {

bool onADisk(int fd) {
    struct statfs where {};
    // With no answer the file counts as the kernel's, so that save fails rather than writes.
    if (::fstatfs(fd, &where) != 0) {
        return false;
    }
    switch (where.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
        return false;
    // Any type not listed passes as a disk, tmpfs and network ones included.
    default:
        return true;
    }
}

} // namespace bosco::files
