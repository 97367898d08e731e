#pragma once

#include "model/Game.hpp"

namespace bosco {

// Thrown by playerDies when the player wants another game: the program
// starts over from its very beginning. Caught only at the top.
struct ProgramRestart {};

// The title, the introduction and the values every game starts with.
void startGame(Game& game);

// The five story timers, counted down in order, with their events.
void runEndOfTurnEvents(Game& game);

// The death lines and "Vuoi giocare ancora": a new program start or the end.
[[noreturn]] void playerDies(Game& game);

} // namespace bosco
