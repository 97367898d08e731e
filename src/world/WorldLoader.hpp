#pragma once

#include "console/Console.hpp"
#include "world/World.hpp"

#include <string_view>

namespace bosco {

// Reads the four sections of a world text; throws WorldTextError on a
// defect, so no game ever runs on a partial world.
World readWorld(std::string_view text);

// Prints one "Errore: " line per violation of the order of the vocabulary
// and of the rule table, then ends the line twice; true when there is none.
bool checkTableOrder(const World& world, Console& console);

// The wait line, the tables and their order check.
struct LoadedWorld {
    World world;
    bool inOrder = false;
};
LoadedWorld loadWorld(Console& console, std::string_view text);

} // namespace bosco
