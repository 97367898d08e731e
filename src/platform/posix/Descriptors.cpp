#include "platform/posix/Descriptors.hpp"

#include <cerrno>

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
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool FileDescriptor::close() {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

} // namespace bosco
