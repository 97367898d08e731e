#pragma once

#include "model/Game.hpp"

namespace bosco {

void saveGame(Game& game);    // 5
void restoreGame(Game& game); // 6

} // namespace bosco
