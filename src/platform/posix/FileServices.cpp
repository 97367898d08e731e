#include "console/FileServices.hpp"
#include "platform/posix/Descriptors.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bosco {

namespace {

// Closes a descriptor however the function that opened it is left.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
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

// The file that a write to `path` is meant for: `path` itself, or the end of
// its chain of symbolic links, which need not exist yet. Only the last part
// of each path is a link to follow here; the kernel follows the others.
std::optional<std::string> linkTarget(std::string path) {
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) {
            return path;
        }
        const auto link = readLink(path);
        if (!link || link->empty()) {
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

// The umask, which can only be read by setting it: set back at once, which is
// safe since the game runs one thread.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What the file at `path` would have after a plain create-or-truncate: the
// permissions it has already, or those the umask leaves of read and write
// for all.
mode_t modeForReplacing(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 0777;
    }
    return 0666 & ~currentUmask();
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    const auto failure = [] {
        return FileContents{
            errno == ENOENT ? FileContents::Status::MISSING : FileContents::Status::FAILED, {}};
    };
    // Looking before opening keeps us from opening a device at all; looking
    // again at what was opened covers a file swapped in between, and the
    // open never waits for the writer of a FIFO.
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        return failure();
    }
    if (!S_ISREG(info.st_mode)) {
        return {FileContents::Status::FAILED, {}};
    }
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return failure();
    }
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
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
    const auto target = linkTarget(name);
    if (!target) {
        return false;
    }
    const mode_t mode = modeForReplacing(*target);
    std::vector<char> temporary(target->begin(), target->end());
    const std::string_view suffix = ".tmpXXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    const bool written = writeAll(file.get(), bytes) && ::fchmod(file.get(), mode) == 0 &&
                         ::fsync(file.get()) == 0 && file.close() &&
                         std::rename(temporary.data(), target->c_str()) == 0;
    if (!written) {
        file.close();
        ::unlink(temporary.data());
    }
    return written;
}

} // namespace bosco
