#pragma once

#include "model/Game.hpp"

namespace bosco {

// The title, the introduction and the values every game starts with.
void startGame(Game& game);

// The five story timers, counted down in order, with their events.
void runEndOfTurnEvents(Game& game);

// The death lines and "Vuoi giocare ancora": the program starts over, or ends.
[[noreturn]] void playerDies(Game& game);

} // namespace bosco
