#pragma once

#include <sys/stat.h>

// The calls of a save that differ from one POSIX system to another, each
// with the system's own best form where CMake finds it and a portable one
// beside it: a file with no name (O_TMPFILE) or none, a lock that belongs to
// the open file, a folder's names, the kernel's own file systems, and a
// file's extended attributes.
namespace bosco::files {

// A file with no name in `directory`, open to be read and written, that a
// link alone can give a name; -1 with errno EOPNOTSUPP where the system or
// its file system has no such file, and a named one must do.
int openUnnamed(int directory);

// Gives the file with no name `fd` the name `name` in `directory`.
bool nameUnnamed(int fd, int directory, const char* name);

// A lock on the whole file, shared or not, that the kernel lets go when the
// file is closed, by its holder or by the end of its process, however it
// ends; false at once when another open of the file holds a lock against it.
bool lockWhole(int fd, bool exclusive);

// Renames `from` onto `to`, which it replaces (as renameat).
int renameOnto(int fromDirectory, const char* from, int toDirectory, const char* to);

// Calls `each` with every name in `directory` (open for reading).
void forEachName(int directory, void (*each)(const char* name, void* context), void* context);

// Whether `fd` is a file kept on a disk, rather than one of the kernel's
// (processes, devices, its settings), whose "files" are doors into it.
bool onADisk(int fd);

// Gives the file `fd` the extended attributes of the file `from`, its ACL
// among them, and no others; true where the system keeps none. False, with
// errno, where they cannot be had or given.
bool takeOverAttributes(int fd, int from);

} // namespace bosco::files
