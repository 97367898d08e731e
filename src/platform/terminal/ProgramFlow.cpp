/*
 * Ends or restarts the program by throwing, so neither call returns.
 */
#include "console/ProgramFlow.hpp"

namespace bosco {

void endProgram(int status) {
    throw ProgramEnd{status};
}

void restartProgram() {
    throw ProgramRestart{};
}

} // namespace bosco
