/*
 * Writes whole byte sequences to descriptors and closes them. writeOut turns a failed writeAll
 * into an exception, using the errno that the write left.
 */
#include "platform/posix/Descriptors.hpp"

#include "platform/terminal/Reasons.hpp"

#include <cerrno>
#include <stdexcept>

#include <unistd.h>

namespace bosco {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // A write may take only part of the bytes, so the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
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
