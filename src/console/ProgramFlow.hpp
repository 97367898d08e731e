#pragma once

// The two ways out of whatever the program is doing, however deep in a
// routine, an event or a wait: endProgram and restartProgram. Each edition
// has its own, in the folder of ProgramEnds.hpp that CMake gives it: those
// started from a shell throw the types below to the restart loop
// (runProgram); the page ends the instance of the game's code instead, and
// starts another.
namespace bosco {

// The program ends with this exit status.
struct ProgramEnd {
    int status = 0;
};

// The program starts over from its very beginning: nothing of the game under
// way survives, and the next start reads the world anew.
struct ProgramRestart {};

} // namespace bosco

#include "ProgramEnds.hpp"
