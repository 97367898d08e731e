#pragma once

#include "platform/posix/Descriptors.hpp"

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

// The steps of the path walk that differ between systems: Linux holds each
// name it looks at on a descriptor for looking only (O_PATH), which no other
// system has; elsewhere a name is looked at where it stands (fstatat) and
// only a directory is ever opened. Both hand the walk what was looked at,
// so that its rules are the same everywhere.
namespace bosco::walking {

// One name looked at in a directory, a link not followed.
struct Look {
    FileDescriptor held; // the name itself, where the system can hold it unopened
    struct stat info {};
};

// The directory the walk starts from ("/" or "."), opened for looking only.
FileDescriptor openStart(const char* where);

// What `name` in `directory` is now; false with errno when it cannot be
// looked at (ENOENT: nothing is there). A FIFO or a device is never opened.
bool lookAt(int directory, const std::string& name, Look& look);

// The directory `look` found under `name`, opened for looking only; not
// valid, with errno ENOENT, when another one was put there since the look.
FileDescriptor enterDirectory(int directory, const std::string& name, Look& look);

// Reads the text of the link `look` found under `name`, as readlinkat does;
// -1 with errno ENOENT when another link was put there since the look.
ssize_t readLink(int directory, const std::string& name, const Look& look, char* buffer,
                 std::size_t size);

} // namespace bosco::walking
