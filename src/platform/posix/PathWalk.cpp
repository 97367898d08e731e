/*
 * Resolves a path one name at a time, holding an open descriptor on the directory reached so far
 * and opening each next name relative to it. Names still to walk sit on a stack, and a link's text
 * is pushed onto that same stack, so links in the middle and at the end go through one loop. Both
 * public functions share this loop and differ in whether the last name must be a directory.
 * Failures leave their reason in errno.
 */
#include "platform/posix/PathWalk.hpp"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bosco {

namespace {

// As many as the kernel itself follows before it gives up on a loop.
constexpr int MAX_LINK_HOPS = 40;

// With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so its owner and text are read
// from the very link that was found.
constexpr int LOOK_ONLY = O_PATH | O_NOFOLLOW | O_CLOEXEC;

bool mayFollow(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// The empty name makes readlinkat read the link behind the descriptor. A result that fills the
// buffer may have been cut short, so it is read again with twice the room: 256, then 512.
std::optional<std::string> linkText(int link) {
    std::vector<char> buffer(256);
    for (;;) {
        const auto got = ::readlinkat(link, "", buffer.data(), buffer.size());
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
    return FileDescriptor(
        ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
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
        // A trailing slash leaves an empty name below, so in "dir/" the name "dir" is not last and
        // has to be a directory.
        const bool last = names.empty();
        if (name.empty() || name == ".") {
            continue;
        }
        FileDescriptor next(::openat(end.directory.get(), name.c_str(), LOOK_ONLY));
        // EEXIST is no failure: the name appeared since the look, and the second open puts it
        // through the same checks as any other.
        if (!next.valid() && errno == ENOENT && makeMissing) {
            if (::mkdirat(end.directory.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
                return std::nullopt;
            }
            next.reset(::openat(end.directory.get(), name.c_str(), LOOK_ONLY));
        }
        if (!next.valid()) {
            if (errno == ENOENT && last && !wantDirectory) {
                end.name = name;
                return end;
            }
            return std::nullopt;
        }
        struct stat info {};
        if (::fstat(next.get(), &info) != 0) {
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            // Counted over the whole walk, not per name, so links that lead to each other end
            // here.
            if (++hops > MAX_LINK_HOPS) {
                errno = ELOOP;
                return std::nullopt;
            }
            if (!mayFollow(info)) {
                errno = EACCES;
                return std::nullopt;
            }
            const auto text = linkText(next.get());
            if (!text || text->empty()) {
                errno = ENOENT;
                return std::nullopt;
            }
            // The text goes on top of what remains: with "c" left and a link to "x/y", the walk
            // goes on with x, y, c. A relative text starts from the directory holding the link,
            // which is still `end.directory`.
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
            end.found = std::move(next);
            end.info = info;
            return end;
        }
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        end.directory = std::move(next);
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
