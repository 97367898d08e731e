#include "platform/posix/FileSync.hpp"

#include <stdio.h>

// Two names exchanged as macOS does it.
namespace bosco {

namespace {

int exchangeItself(int fromDirectory, const char* from, int toDirectory, const char* to) {
    return ::renameatx_np(fromDirectory, from, toDirectory, to, RENAME_SWAP);
}

} // namespace

int (*exchangeFiles)(int fromDirectory, const char* from, int toDirectory,
                     const char* to) = exchangeItself;

} // namespace bosco
