#include "platform/posix/PathWalk.hpp"
#include "platform/posix/PathLooks.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bosco {

namespace {

// As many as the kernel itself follows before it gives up on a loop.
constexpr int MAX_LINK_HOPS = 40;

// The text of one of the kernel's small files, as /proc/self/uid_map; empty
// where it cannot be read.
std::string kernelText(const char* path) {
    const FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    std::string text;
    char buffer[512];
    for (ssize_t got; file.valid() && (got = ::read(file.get(), buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// The whole numbers of a text, in order, whatever blanks and line ends part
// them.
std::vector<std::uint64_t> numbersIn(std::string_view text) {
    std::vector<std::uint64_t> numbers;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        std::uint64_t number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error == std::errc()) {
            numbers.push_back(number);
            at = next;
        } else {
            ++at;
        }
    }
    return numbers;
}

// In a user namespace that does not map root (a rootless container, a
// sandbox, a packager's chroot in unshare mode), root's files show as owned
// by the overflow uid, as do those of every other user the namespace leaves
// out. That uid where root is left out, nothing where it is mapped: each line
// of the map is "inside outside count", a range of the namespace's users and
// the users outside it they are.
std::optional<uid_t> unmappedOwner() {
    const auto map = numbersIn(kernelText("/proc/self/uid_map"));
    if (map.empty() || map.size() % 3 != 0) {
        return std::nullopt;
    }
    for (std::size_t range = 0; range < map.size(); range += 3) {
        if (map[range + 1] == 0 && map[range + 2] > 0) {
            return std::nullopt;
        }
    }
    const auto overflow = numbersIn(kernelText("/proc/sys/kernel/overflowuid"));
    if (overflow.size() != 1) {
        return std::nullopt;
    }
    return static_cast<uid_t>(overflow.front());
}

// The player's own links and root's. Where the namespace leaves root out,
// root's show as the overflow uid: a link of that uid is followed where the
// directory that holds it is of that uid too and no one else may write in
// it, as the system's own are. Whoever made it could have put anything at
// all in that directory; the namespace cannot tell root from the other users
// it leaves out, nor from a user of its own it gives the overflow uid to.
bool mayFollow(const struct stat& link, int directory) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0) {
        return true;
    }
    const auto outsider = unmappedOwner();
    if (!outsider || link.st_uid != *outsider) {
        return false;
    }
    struct stat holder {};
    return ::fstat(directory, &holder) == 0 && holder.st_uid == *outsider &&
           (holder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> linkText(int directory, const std::string& name,
                                    const walking::Look& link) {
    std::vector<char> buffer(256);
    for (;;) {
        const auto got = walking::readLink(directory, name, link, buffer.data(), buffer.size());
        if (got < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The names of `path`, last first, onto the names still to walk.
void pushNames(std::vector<std::string>& names, const std::string& path) {
    // "/a/" gives "", "a", "" and "a/b" gives "b", then "a", so the back of the vector is the next
    // name to walk.
    std::size_t end = path.size();
    for (;;) {
        const auto slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
        const auto begin = slash == std::string::npos ? 0 : slash + 1;
        names.emplace_back(path, begin, end - begin);
        if (slash == std::string::npos) {
            return;
        }
        end = slash;
    }
}

FileDescriptor startOf(const std::string& path) {
    return walking::openStart(!path.empty() && path[0] == '/' ? "/" : ".");
}

// Walks `path`; with `wantDirectory` every name must lead to a directory,
// otherwise the last is looked at and left to the caller.
std::optional<PathEnd> walk(const std::string& path, bool wantDirectory, bool makeMissing) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::vector<std::string> names;
    pushNames(names, path);
    PathEnd end{startOf(path), {}, {}, {}};
    if (!end.directory.valid()) {
        return std::nullopt;
    }
    int hops = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        const bool last = names.empty();
        if (name.empty() || name == ".") {
            continue;
        }
        walking::Look look;
        bool there = walking::lookAt(end.directory.get(), name, look);
        if (!there && errno == ENOENT && makeMissing) {
            if (::mkdirat(end.directory.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
                return std::nullopt;
            }
            there = walking::lookAt(end.directory.get(), name, look);
        }
        if (!there) {
            if (errno == ENOENT && last && !wantDirectory) {
                end.name = name;
                return end;
            }
            return std::nullopt;
        }
        const struct stat& info = look.info;
        if (S_ISLNK(info.st_mode)) {
            if (++hops > MAX_LINK_HOPS) {
                errno = ELOOP;
                return std::nullopt;
            }
            if (!mayFollow(info, end.directory.get())) {
                errno = EACCES;
                return std::nullopt;
            }
            const auto text = linkText(end.directory.get(), name, look);
            if (!text || text->empty()) {
                errno = ENOENT;
                return std::nullopt;
            }
            pushNames(names, *text);
            if ((*text)[0] == '/') {
                end.directory = startOf(*text);
                if (!end.directory.valid()) {
                    return std::nullopt;
                }
            }
            continue;
        }
        if (last && !wantDirectory) {
            end.name = name;
            end.found = true;
            end.info = info;
            return end;
        }
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        // Entered only once it is known to be a directory, so that nothing
        // else is ever opened on the way.
        end.directory = walking::enterDirectory(end.directory.get(), name, look);
        if (!end.directory.valid()) {
            return std::nullopt;
        }
    }
    if (!wantDirectory) {
        // The path names a directory, as "." or "dir/" do.
        errno = EISDIR;
        return std::nullopt;
    }
    return end;
}

} // namespace

std::optional<PathEnd> walkTo(const std::string& path) {
    return walk(path, false, false);
}

FileDescriptor walkToDirectory(const std::string& path, bool makeMissing) {
    auto end = walk(path, true, makeMissing);
    return end ? std::move(end->directory) : FileDescriptor();
}

} // namespace bosco
