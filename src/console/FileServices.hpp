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

// The whole file, or why it could not be had. Only what a save would write
// is read (see below): a FIFO, a device or a directory fails at once without
// being opened, and so does a file of more than `limit` bytes, also one that
// grows while it is read.
FileContents readWholeFile(const std::string& name, std::size_t limit = READ_LIMIT);

// Writes `bytes` to the file `name`, exactly where a plain write to it would
// be allowed, and without the risks of one: the text goes to a temporary
// file beside the file it replaces, is flushed to the disk and only then
// takes its place, so a failed or interrupted write leaves the old file as it
// was and nothing behind. Where `name` is a symbolic link (or a chain of
// them), the file it leads to is replaced, or created when the link dangles,
// and the link stays; a link that the system would not follow (another
// user's, in a shared directory such as /tmp) is not followed. What is found
// there must be a plain file or nothing yet. The new file keeps the owner,
// group and permissions of the one it replaces; a new one gets those a plain
// create would give. Where no new file can stand beside the old one (its
// directory is read-only) or take its owner, the old one is written over.
bool replaceFile(const std::string& name, std::string_view bytes);

} // namespace bosco
