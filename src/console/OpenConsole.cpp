/*
 * Chooses the console: an Emscripten build gets WebConsole without testing descriptors; elsewhere
 * stdin and stdout decide at run time.
 */
#include "console/OpenConsole.hpp"

#include "console/PipeConsole.hpp"
#include "console/TerminalConsole.hpp"
#ifdef __EMSCRIPTEN__
#include "console/WebConsole.hpp"
#endif

#include <unistd.h>

namespace bosco {

std::unique_ptr<Console> openConsole() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<WebConsole>();
#else
    // Redirecting just the output is enough to get PipeConsole.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
#endif
}

} // namespace bosco
