#include "platform/Platform.hpp"

#include "platform/posix/Descriptors.hpp"
#include "platform/posix/PipeConsole.hpp"
#include "platform/posix/TerminalConsole.hpp"

#include <string>

#include <unistd.h>

namespace bosco {

// The terminal console when stdin and stdout are both terminals, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
}

void reportFailure(std::string_view line) {
    std::string text(line);
    text += '\n';
    writeAll(STDERR_FILENO, text);
}

} // namespace bosco
