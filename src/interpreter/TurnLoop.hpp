#pragma once

#include "console/Console.hpp"
#include "model/Game.hpp"

#include <string_view>

namespace bosco {

// Turns until the player quits; a death or the escape leaves it by throwing.
void runTurnLoop(Game& game);

// One program start: the wait line, the world, the title, the game. It ends
// by throwing ProgramEnd, or ProgramRestart for another program start.
[[noreturn]] void startProgram(Console& console, std::string_view worldText);

// Program starts until the program ends; the exit status. A start ends by
// throwing ProgramEnd, or ProgramRestart for another program start.
int runProgram(Console& console, std::string_view worldText);
int runProgram(Console& console);

} // namespace bosco
