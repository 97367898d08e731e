#pragma once

#include "console/Console.hpp"

#include <memory>
#include <string>
#include <string_view>

// What each edition's front end gives the program's entry point. Every
// platform folder defines these; the build links exactly one of them.
namespace bosco {

// The console this program plays on.
std::unique_ptr<Console> openConsole();

// A line for whoever started the program, away from the game's own output:
// why the program could not go on.
void reportFailure(std::string_view line);

// Text for whoever started the program, on its standard output, asked for
// before any game: false when it could not be written.
bool printForUser(std::string_view text);

// Makes `directory` the one the game plays in, where its save goes: an
// empty text when done, else why it could not be.
std::string playIn(const std::string& directory);

// The same for the player's own folder of this game's data, made (for the
// player alone) when it is missing.
std::string playInDataDirectory();

} // namespace bosco
