#pragma once

// The objects and rooms the story names, by their rows in the shipped world.
namespace bosco {

namespace objects {
inline constexpr int MESSAGE = 1;
inline constexpr int SHOVEL = 2;
inline constexpr int BOX = 3;
inline constexpr int FRUIT = 4;
inline constexpr int KEY = 5;
inline constexpr int TALISMAN = 6;
inline constexpr int PISTOL = 9;
inline constexpr int CHALICE = 13;
inline constexpr int GRAVE = 17;
inline constexpr int CLOSED_COFFIN = 18;
inline constexpr int OPEN_COFFIN = 19;
inline constexpr int CORPSE = 20;
inline constexpr int MEAT = 21;
inline constexpr int CLOSED_GATE = 23;
inline constexpr int OPEN_GATE = 24;
inline constexpr int MUSH = 25;
inline constexpr int FULL_CHALICE = 26;
inline constexpr int MATCHES = 27;
inline constexpr int WOLVES = 28;
} // namespace objects

namespace rooms {
inline constexpr int DEN_MOUTH = 6;
inline constexpr int DEN = 7;
inline constexpr int CAVE = 12;
inline constexpr int CEMETERY = 18;
inline constexpr int ZOMBIE_GRAVEYARD = 21;
inline constexpr int GARDEN_ENTRANCE = 25;
} // namespace rooms

} // namespace bosco
