#pragma once

#include <sys/types.h>

// Seams for the tests: the few system calls of a save or a restore that a
// test must see at work or make fail, each held as a pointer that the game
// sets to the call itself.
namespace bosco {

// How a save's new text, and then its directory, are made durable: fsync. A
// test stands in to look at the disk at that moment, or to fail the sync.
extern int (*syncFile)(int fd);

// How a save or a restore opens a name in a directory, its target and its
// temporary file alike: openat. A test stands in to swap the name between
// the look and the open, or to refuse a file with no name (O_TMPFILE) as
// some file systems do.
extern int (*openFile)(int directory, const char* name, int flags, mode_t mode);

// How a save's new file and the old one exchange their names, where the
// system can (renameat2 with RENAME_EXCHANGE, renameatx_np with RENAME_SWAP);
// elsewhere it fails with ENOTSUP. A test stands in to refuse the exchange,
// as some file systems do.
extern int (*exchangeFiles)(int fromDirectory, const char* from, int toDirectory, const char* to);

} // namespace bosco
