#include "platform/posix/FileCalls.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sys/mount.h>
#include <sys/param.h>

// The file systems of the BSDs and macOS by their names.
namespace bosco::files {

namespace {

// The kernel's own: its processes, its devices, the descriptors of a process.
constexpr const char* KERNELS_OWN[] = {"procfs",  "linprocfs", "linsysfs", "devfs",
                                       "fdescfs", "kernfs",    "ptyfs"};

} // namespace

bool onADisk(int fd) {
    struct statfs where {};
    if (::fstatfs(fd, &where) != 0) {
        return false;
    }
    return std::none_of(std::begin(KERNELS_OWN), std::end(KERNELS_OWN), [&](const char* name) {
        return std::strcmp(where.f_fstypename, name) == 0;
    });
}

} // namespace bosco::files
