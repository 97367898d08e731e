#pragma once

#include "console/Console.hpp"
#include "model/Game.hpp"

#include <string_view>

namespace bosco {

// One turn as the player sees it: the room; the end-of-turn events when the
// last command was understood, as time passes only for those; two blank
// lines; the prompt until a command is typed; the command answered, or the
// complaint that it was not understood. True when it was understood.
bool playTurn(Game& game, bool lastUnderstood);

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
