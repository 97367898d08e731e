/*
 * Reads and replaces whole files through POSIX descriptors. Reading gathers blocks until the end
 * and tells a missing file from a failed read. Replacing fills a temporary file beside the target
 * and renames it over the name, then reports success only if writeStorageThrough also succeeds.
 */
#include "console/FileServices.hpp"

#include "console/WebStorage.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
        // The field is cleared before the close, so the destructor after an explicit close does
        // nothing. A second close, or one of a failed open, returns true.
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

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
        // write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the other
        // 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

FileContents readWholeFile(const std::string& name) {
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return {errno == ENOENT ? FileContents::Status::MISSING : FileContents::Status::FAILED, {}};
    }
    FileContents contents{FileContents::Status::READ, {}};
    char buffer[4096];
    for (;;) {
        const auto got = ::read(file.get(), buffer, sizeof buffer);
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
    }
}

bool replaceFile(const std::string& name, std::string_view bytes) {
    // mkostemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> temporary(name.begin(), name.end());
    const std::string_view suffix = ".tmpXXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    // The order matters: the rename comes last, so a failed write, sync or close leaves the old
    // file under its name.
    const bool written = writeAll(file.get(), bytes) && ::fsync(file.get()) == 0 && file.close() &&
                         std::rename(temporary.data(), name.c_str()) == 0;
    if (!written) {
        file.close();
        ::unlink(temporary.data());
    }
    return written && writeStorageThrough();
}

} // namespace bosco
