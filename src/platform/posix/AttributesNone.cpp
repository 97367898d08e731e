#include "platform/posix/FileCalls.hpp"

// Where the system's extended attributes are not Linux's (the BSDs and
// macOS each keep them in a way of their own), they are not carried over,
// as a write in place would have kept them.
namespace bosco::files {

bool takeOverAttributes(int, int) {
    return true;
}

} // namespace bosco::files
