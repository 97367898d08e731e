#include "console/FileServices.hpp"
#include "platform/posix/Descriptors.hpp"
#include "platform/posix/EndingSignals.hpp"
#include "platform/posix/FileSync.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bosco {

int (*syncFile)(int fd) = ::fsync;

namespace {

// Closes a descriptor however the function that opened it is left.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// As many as the kernel itself follows before it gives up on a loop.
constexpr int MAX_LINK_HOPS = 40;

std::optional<std::string> readLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const auto got = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for a link in a directory where anyone may add a name but
// only its owner may take it away, as /tmp: the link is followed only when it
// is the player's own or belongs to the directory's owner. The kernel applies
// it itself where fs.protected_symlinks is on; it holds here where that is off.
bool mayFollow(const std::string& link, const struct stat& linkInfo) {
    struct stat directory {};
    if (::stat(directoryOf(link).c_str(), &directory) != 0) {
        return false;
    }
    const bool shared = (directory.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == directory.st_uid;
}

// The end of the chain of links that starts at `path`, or `path` itself when
// it is no link; it need not exist. Only the last part of each path is a
// link to follow here; the kernel follows the others.
std::optional<std::string> walkLinks(std::string path) {
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) {
            return path;
        }
        const auto link = readLink(path);
        if (!link || link->empty() || !mayFollow(path, info)) {
            return std::nullopt;
        }
        const auto slash = path.rfind('/');
        if (link->front() == '/' || slash == std::string::npos) {
            path = *link;
        } else {
            path = path.substr(0, slash + 1) + *link;
        }
    }
    return std::nullopt;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The file that a write to a name is meant for, and what it is now.
struct Target {
    std::string path;
    std::optional<struct stat> existing; // nothing there yet
};

// `name` itself or the end of its chain of links, which must be a plain file
// or nothing yet. Asked about `name`, the kernel follows the chain with all
// of its own rules (the loop limit, the protected links); the walk above only
// names the file it reaches, so that a new one can be made beside it, and a
// name that does not lead to the very file the kernel found is refused.
std::optional<Target> findTarget(const std::string& name) {
    const auto path = walkLinks(name);
    if (!path) {
        return std::nullopt;
    }
    struct stat found {};
    const bool nameLeads = ::stat(name.c_str(), &found) == 0;
    if (!nameLeads && errno != ENOENT) {
        return std::nullopt;
    }
    struct stat named {};
    const bool pathLeads = ::lstat(path->c_str(), &named) == 0;
    if ((!pathLeads && errno != ENOENT) || nameLeads != pathLeads) {
        return std::nullopt;
    }
    if (!nameLeads) {
        return Target{*path, std::nullopt};
    }
    if (!S_ISREG(named.st_mode) || !sameFile(found, named)) {
        return std::nullopt;
    }
    return Target{*path, named};
}

// The umask, which can only be read by setting it: set back at once, which is
// safe since the game runs one thread.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A new file beside `target` under a name of its own, until it takes the
// target's place. Until then it is removed however the save ends, a signal
// included.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : name_(target + ".tmpXXXXXX") {
        // Made and noted at one go, so that no signal comes in between.
        const ending::Deferred deferred;
        file_.reset(::mkostemp(name_.data(), O_CLOEXEC));
        error_ = errno;
        made_ = file_.get() >= 0;
        if (made_) {
            ending::removeOnEnd(name_.c_str());
        }
    }
    ~TemporaryFile() {
        if (made_ && !placed_) {
            file_.close();
            ::unlink(name_.c_str());
        }
        ending::removeOnEnd(nullptr);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool made() const { return made_; }
    int fd() const { return file_.get(); }
    // Why it could not be made.
    int error() const { return error_; }

    // Writes `bytes`, makes them durable, and only then renames the file over
    // `target`: whoever looks finds the old text or the whole new one.
    bool replace(const std::string& target, std::string_view bytes) {
        placed_ = writeAll(fd(), bytes) && syncFile(fd()) == 0 && file_.close() &&
                  std::rename(name_.c_str(), target.c_str()) == 0;
        return placed_;
    }

private:
    std::string name_;
    FileDescriptor file_{-1};
    int error_ = 0;
    bool made_ = false;
    bool placed_ = false;
};

// The new file gets what the old one has, as a write into the old one would
// have kept it: its owner and group, where the player may give them (root
// may), and its permissions.
bool takeOver(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 0777) == 0;
}

// Where no new file can stand beside the old one (the directory is not the
// player's to write) or take its owner, the old file is written over as a
// plain write would: the whole text from its start, the rest cut off, then
// made durable. The ending signals wait meanwhile, so none leaves half a
// save; a full disk on the way still can, with no older copy to fall back on.
bool writeInPlace(int fd, std::string_view bytes) {
    const ending::Deferred deferred;
    return writeAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           syncFile(fd) == 0;
}

} // namespace

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    // Only what a save would write is read: a FIFO, a device or a directory
    // is turned away before it is opened, so a FIFO's writer is neither
    // waited for nor let go. Looking again at what was opened covers a file
    // swapped in between.
    const auto target = findTarget(name);
    if (!target) {
        return {FileContents::Status::FAILED, {}};
    }
    if (!target->existing) {
        return {FileContents::Status::MISSING, {}};
    }
    FileDescriptor file(
        ::open(target->path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !sameFile(info, *target->existing) ||
        static_cast<unsigned long long>(info.st_size) > limit) {
        return {FileContents::Status::FAILED, {}};
    }
    FileContents contents{FileContents::Status::READ, {}};
    char buffer[4096];
    for (;;) {
        // One byte past the limit is enough to know the file is too long.
        const auto wanted = std::min(sizeof buffer, limit + 1 - contents.text.size());
        const auto got = ::read(file.get(), buffer, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {FileContents::Status::FAILED, {}};
        }
        if (got == 0) {
            return contents;
        }
        contents.text.append(buffer, static_cast<std::size_t>(got));
        if (contents.text.size() > limit) {
            return {FileContents::Status::FAILED, {}};
        }
    }
}

bool replaceFile(const std::string& name, std::string_view bytes) {
    const auto target = findTarget(name);
    if (!target) {
        return false;
    }
    const ending::Watch watch;
    const ending::SizeLimitFailsWrites sizeLimit;
    if (!target->existing) {
        TemporaryFile temporary(target->path);
        return temporary.made() && ::fchmod(temporary.fd(), 0666 & ~currentUmask()) == 0 &&
               temporary.replace(target->path, bytes);
    }
    // Opened as a plain write opens it, so that the kernel says whether the
    // player may write it: its permissions, its owner, a read-only disk.
    FileDescriptor old(
        ::open(target->path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (old.get() < 0 || ::fstat(old.get(), &info) != 0 || !sameFile(info, *target->existing)) {
        return false;
    }
    {
        TemporaryFile temporary(target->path);
        if (temporary.made() && takeOver(temporary.fd(), info)) {
            return temporary.replace(target->path, bytes);
        }
        if (!temporary.made() && temporary.error() != EACCES && temporary.error() != EPERM) {
            return false;
        }
    }
    return writeInPlace(old.get(), bytes);
}

} // namespace bosco
