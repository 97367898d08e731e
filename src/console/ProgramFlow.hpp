#pragma once

// The two ways out of whatever the program is doing, however deep in a
// routine, an event or a wait. Each edition defines them: those started from
// a shell throw the types below, caught only by the restart loop
// (runProgram), so that every destructor on the way runs and the terminal
// gets its own settings back; the page ends the running instance of the
// game's code instead, and starts another (see platform/web).
namespace bosco {

// The program ends with this exit status.
struct ProgramEnd {
    int status = 0;
};

// The program starts over from its very beginning: nothing of the game under
// way survives, and the next start reads the world anew.
struct ProgramRestart {};

[[noreturn]] void endProgram(int status = 0);

[[noreturn]] void restartProgram();

} // namespace bosco
