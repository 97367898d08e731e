#pragma once

// The two ways out of whatever the program is doing, however deep in a
// routine, an event or a wait: thrown, and caught only by the restart loop
// (runProgram), so that every destructor on the way runs and the terminal
// gets its own settings back.
namespace bosco {

// The program ends with this exit status.
struct ProgramEnd {
    int status = 0;
};

// The program starts over from its very beginning: nothing of the game under
// way survives, and the next start reads the world anew.
struct ProgramRestart {};

[[noreturn]] inline void endProgram(int status = 0) {
    throw ProgramEnd{status};
}

[[noreturn]] inline void restartProgram() {
    throw ProgramRestart{};
}

} // namespace bosco
