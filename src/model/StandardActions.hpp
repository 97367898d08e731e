#pragma once

#include "model/Game.hpp"

namespace bosco {

void goDirection(Game& game);   // 1
void takeObject(Game& game);    // 2
void dropObject(Game& game);    // 3
void lookAround(Game& game);    // 4
void showInventory(Game& game); // 7
void quitGame(Game& game);      // 8

} // namespace bosco
