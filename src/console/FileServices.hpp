#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bosco {

struct FileContents {
    enum class Status { READ, MISSING, FAILED };
    Status status = Status::FAILED;
    std::string text;
};

// Far above anything the game itself writes, and small enough that a file
// which is not ours costs nothing to turn away.
inline constexpr std::size_t READ_LIMIT = 64 * 1024;

// The whole file, or why it could not be had. Only a plain file is read: a
// FIFO, a device or a directory fails at once without waiting, and so does a
// file of more than `limit` bytes, also one that grows while it is read.
FileContents readWholeFile(const std::string& name, std::size_t limit = READ_LIMIT);

// Writes `bytes` to a temporary file beside `name`, flushes it to the disk
// and only then renames it over `name`, so a failed or interrupted write
// never destroys the file that was there. On failure nothing is left behind.
// Where `name` is a symbolic link (or a chain of them) the file it points to
// is replaced, or created when the link dangles, and the link stays. The new
// file keeps the permissions of the one it replaces; a new one gets those a
// plain create would give under the current umask.
bool replaceFile(const std::string& name, std::string_view bytes);

} // namespace bosco
