#pragma once

#include "world/World.hpp"

#include <array>
#include <vector>

namespace bosco {

// Everything that changes during a game, and exactly what a save holds.
struct GameState {
    int currentRoom = 0;
    std::vector<Location> locations; // index 0 is object 1
    int wolfTimer = 0;
    int noiseAheadTimer = 0;
    int watcherTimer = 0;
    int noiseBehindTimer = 0;
    int spareTimer = 0;
    std::array<int, 10> reservedValues{};

    // The start of a game: every object where the world puts it.
    static GameState initial(const World& world);

    Location& location(int object) { return locations.at(object - 1); }
    Location location(int object) const { return locations.at(object - 1); }

    bool operator==(const GameState&) const = default;
};

} // namespace bosco
