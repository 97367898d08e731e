#pragma once

#include <string_view>

namespace bosco {

// Writes every byte to the descriptor, going on after a signal; false when
// the descriptor takes no more, a file past the size limit included (EFBIG).
bool writeAll(int fd, std::string_view bytes);

// Writes every byte to standard output; where it takes no more (a full disk,
// a closed stream), the game cannot be played: throws a std::runtime_error
// that says why, in Italian.
void writeOut(std::string_view bytes);

// A descriptor that is closed however the code that opened it is left.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    // False when the close itself failed, which for a file just written
    // may be the first news of a full disk.
    bool close();

private:
    int fd_ = -1;
};

} // namespace bosco
