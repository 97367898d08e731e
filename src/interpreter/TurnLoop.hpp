#pragma once

#include "console/Console.hpp"
#include "model/Game.hpp"

#include <string_view>

namespace bosco {

// Program starts until the program ends; the exit status. A start ends by
// throwing ProgramEnd, or ProgramRestart for another program start.
int runProgram(Console& console, std::string_view worldText);
int runProgram(Console& console);

} // namespace bosco
