#pragma once

#include "model/Game.hpp"

namespace bosco {

// The standard verbs, bound to their numbers by the routine table.
void goDirection(Game& game);
void takeObject(Game& game);
void dropObject(Game& game);
void lookAround(Game& game);
void showInventory(Game& game);
void quitGame(Game& game);

} // namespace bosco
