#include "platform/posix/Descriptors.hpp"

#include "platform/posix/EndingSignals.hpp"
#include "platform/terminal/Reasons.hpp"

#include <cerrno>
#include <stdexcept>

#include <unistd.h>

namespace bosco {

namespace {

bool writeEach(int fd, std::string_view bytes) {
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

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    // Past `ulimit -f` the write fails with the reason in words, as on a full
    // disk, instead of the program being killed without a word. Without a
    // limit, as nearly always, there is no such signal to turn away, and each
    // flush is spared two changes of its action.
    if (!ending::fileSizeLimited()) {
        return writeEach(fd, bytes);
    }
    const ending::SizeLimitFailsWrites sizeLimit;
    return writeEach(fd, bytes);
}

void writeOut(std::string_view bytes) {
    if (!writeAll(STDOUT_FILENO, bytes)) {
        throw std::runtime_error("non posso scrivere sull'uscita: " + reasonFor(errno));
    }
}

bool FileDescriptor::close() {
    // Released before closing, so a later close finds -1 and returns true without closing twice.
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

} // namespace bosco
