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
// is read (see below), through the same links: a FIFO, a device or a
// directory fails at once without being opened, and so do a file of a second
// name, another user's file in a sticky directory anyone may write, and a
// file of more than `limit` bytes, also one that grows while it is read. A
// file replaced by another game's save while it is looked at (another file
// opened than the one looked at, a name gone for a moment, a network file
// system's ESTALE) is looked at again.
FileContents readWholeFile(const std::string& name, std::size_t limit = READ_LIMIT);

// Writes `bytes` to the file `name`, exactly where a plain write to it would
// be allowed, and without the risks of one: the text goes to a new file
// beside the file it replaces, is made durable, and only then takes its
// place, its directory made durable too before the save is done; so a failed
// or interrupted write, or a power cut, leaves the old file as it was, and a
// killed game nothing that a later save does not remove. Where `name` is a
// symbolic link (or leads through links), the file it leads to is replaced,
// or created when the link dangles, and the link stays; but only the links of
// the player or of root are followed, anywhere on the way. What is found
// there must be a plain file of a single name or nothing yet, and not another
// user's file in a sticky directory anyone may write (as /tmp). The new file
// keeps the owner, group, permissions and extended attributes (the ACL among
// them) of the one it replaces, and gets nothing more; a new one gets what a
// plain create would give. Where no new file can stand beside the old one
// (its directory is read-only) or take all that, the old one is written
// over, if it is a file on a disk rather than one of the kernel's; so is the
// player's own file mounted over the name on its own, which no rename can
// replace. A directory its file system cannot sync (EINVAL, ENOTSUP) is no
// reason to fail, nor is another game saving meanwhile in the same folder.
bool replaceFile(const std::string& name, std::string_view bytes);

} // namespace bosco
