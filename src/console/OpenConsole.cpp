#include "console/OpenConsole.hpp"

#include "console/PipeConsole.hpp"
#include "console/TerminalConsole.hpp"

#include <unistd.h>

namespace bosco {

std::unique_ptr<Console> openConsole() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
}

} // namespace bosco
