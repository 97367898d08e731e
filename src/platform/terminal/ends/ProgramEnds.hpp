#pragma once

// The end and the restart of the editions started from a shell: thrown, and
// caught only by the restart loop (runProgram), so that every destructor on
// the way runs and the terminal gets its own settings back. Inline, as the
// throw's own frame would be one more for the unwinder to walk at every end.
namespace bosco {

[[noreturn]] inline void endProgram(int status = 0) {
    throw ProgramEnd{status};
}

[[noreturn]] inline void restartProgram() {
    throw ProgramRestart{};
}

} // namespace bosco
