#include "platform/posix/PathLooks.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// The form any POSIX system has: a name is looked at where it stands, and
// only a directory is opened, with O_DIRECTORY and O_NOFOLLOW, so that
// nothing else swapped in meanwhile is ever opened: a FIFO would wait for a
// writer, a device would act on its open. What was opened or read is then
// checked against what was looked at.
namespace bosco::walking {

namespace {

// O_SEARCH where the system has it, which opens a directory the player may
// walk through but not list; otherwise O_RDONLY (CMake's choice).
constexpr int LOOK_ONLY =
    BOSCO_DIRECTORY_LOOK | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

FileDescriptor openStart(const char* where) {
    return FileDescriptor(::open(where, LOOK_ONLY));
}

bool lookAt(int directory, const std::string& name, Look& look) {
    return ::fstatat(directory, name.c_str(), &look.info, AT_SYMLINK_NOFOLLOW) == 0;
}

FileDescriptor enterDirectory(int directory, const std::string& name, Look& look) {
    FileDescriptor entered(::openat(directory, name.c_str(), LOOK_ONLY));
    // A link or another file put there since the look is refused by the
    // flags themselves (ELOOP, or EMLINK on FreeBSD; ENOTDIR), another
    // directory by its identity: either way the name was replaced meanwhile.
    if (!entered.valid() && errno != ELOOP && errno != EMLINK && errno != ENOTDIR) {
        return entered;
    }
    struct stat info {};
    if (!entered.valid() || ::fstat(entered.get(), &info) != 0 || !sameFile(info, look.info)) {
        errno = ENOENT;
        return FileDescriptor();
    }
    return entered;
}

// A link's text cannot change, so the same link before and after the read
// (and, where the file system says how long its text is, a text of that
// length) is the one that was looked at. The kernel's own links, as
// /proc/self, give no length.
ssize_t readLink(int directory, const std::string& name, const Look& look, char* buffer,
                 std::size_t size) {
    const auto got = ::readlinkat(directory, name.c_str(), buffer, size);
    if (got < 0 || static_cast<std::size_t>(got) == size) {
        return got;
    }
    struct stat after {};
    if (::fstatat(directory, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(after, look.info) ||
        (look.info.st_size != 0 && look.info.st_size != static_cast<off_t>(got))) {
        errno = ENOENT;
        return -1;
    }
    return got;
}

} // namespace bosco::walking
