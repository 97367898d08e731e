#pragma once

#include "console/Console.hpp"

#include <memory>
#include <string_view>

// What each edition's front end gives the program's entry point. Every
// platform folder defines these; the build links exactly one of them.
namespace bosco {

// The console this program plays on.
std::unique_ptr<Console> openConsole();

// A line for whoever started the program, away from the game's own output:
// why the program could not go on.
void reportFailure(std::string_view line);

} // namespace bosco
