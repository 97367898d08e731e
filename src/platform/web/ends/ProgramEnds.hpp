#pragma once

// The end and the restart of the page's edition: each ends the running
// instance of the game's code without a throw, and the page starts another
// (platform/web/main.cpp).
namespace bosco {

[[noreturn]] void endProgram(int status = 0);

[[noreturn]] void restartProgram();

} // namespace bosco
