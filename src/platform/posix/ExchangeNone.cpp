#include "platform/posix/FileSync.hpp"

#include <cerrno>

// Where the system cannot exchange two names, a save renames its new file
// onto the old one.
namespace bosco {

namespace {

int noExchange(int, const char*, int, const char*) {
    errno = ENOTSUP;
    return -1;
}

} // namespace

int (*exchangeFiles)(int fromDirectory, const char* from, int toDirectory,
                     const char* to) = noExchange;

} // namespace bosco
