#include "platform/posix/PathLooks.hpp"

#include <fcntl.h>
#include <unistd.h>

// Linux's own form: every name is held on an O_PATH descriptor, so that the
// directory entered and the link read are the very ones looked at.
namespace bosco::walking {

namespace {

constexpr int LOOK_ONLY = O_PATH | O_NOFOLLOW | O_CLOEXEC;

} // namespace

FileDescriptor openStart(const char* where) {
    return FileDescriptor(::open(where, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool lookAt(int directory, const std::string& name, Look& look) {
    look.held.reset(::openat(directory, name.c_str(), LOOK_ONLY));
    return look.held.valid() && ::fstat(look.held.get(), &look.info) == 0;
}

FileDescriptor enterDirectory(int, const std::string&, Look& look) {
    return std::move(look.held);
}

ssize_t readLink(int, const std::string&, const Look& look, char* buffer, std::size_t size) {
    return ::readlinkat(look.held.get(), "", buffer, size);
}

} // namespace bosco::walking
