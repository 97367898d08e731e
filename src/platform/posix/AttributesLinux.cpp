#include "platform/posix/FileCalls.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <sys/xattr.h>

// Extended attributes through Linux's calls, which the portable build on
// Linux takes as well: they are the kernel's, not a file system's.
namespace bosco::files {

namespace {

// The names of a file's extended attributes, or nothing when they cannot be
// had; none where the file system keeps no such thing.
std::optional<std::vector<std::string>> attributeNames(int fd) {
    for (;;) {
        const auto size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
        }
        std::string list(static_cast<std::size_t>(size), '\0');
        const auto got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) {
            continue; // one added meanwhile
        }
        if (got < 0) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            names.emplace_back(list.c_str() + at);
            at += names.back().size() + 1;
        }
        return names;
    }
}

std::optional<std::string> attributeValue(int fd, const std::string& name) {
    for (;;) {
        const auto size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const auto got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
}

} // namespace

// The ACL (system.posix_acl_access) above all, which the new file of a save
// would otherwise lose, or get from the folder's default ACL where the old
// one had none; both would change who may read or write the save.
bool takeOverAttributes(int fd, int oldFd) {
    const auto names = attributeNames(fd);
    const auto oldNames = attributeNames(oldFd);
    if (!names || !oldNames) {
        return false;
    }
    for (const auto& name : *names) {
        if (std::find(oldNames->begin(), oldNames->end(), name) == oldNames->end() &&
            ::fremovexattr(fd, name.c_str()) != 0) {
            return false;
        }
    }
    for (const auto& name : *oldNames) {
        const auto value = attributeValue(oldFd, name);
        if (!value) {
            return false;
        }
        // Set only where it differs: a file system's own label, the same on
        // both, may not be the player's to set.
        if (attributeValue(fd, name) != value &&
            ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace bosco::files
