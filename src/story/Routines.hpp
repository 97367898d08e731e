#pragma once

#include "model/Game.hpp"

#include <string_view>

namespace bosco {

// The story's scripted action routines, bound to their numbers by the
// routine table. Those that only print fixed lines are data: see
// story/FixedLines.hpp.
void lookAtMessage(Game& game);
void lookAtCaveMouth(Game& game);
void talkToChild(Game& game);
void childAttack(Game& game);
void digWrongPlace(Game& game);
void digGrave(Game& game);
void lookIntoGrave(Game& game);
void openCoffin(Game& game);
void lookAtCorpse(Game& game);
void feedWolves(Game& game);
void breakBox(Game& game);
void sinkInSwamp(Game& game);
void eatFruit(Game& game);
void lookAtChalice(Game& game);
void enterDenNorth(Game& game);
void lookAtWolves(Game& game);
void crossEvilForce(Game& game);
void zombiesAttack(Game& game);
void firePistol(Game& game);
void enterGarden(Game& game);
void lookAtGate(Game& game);
void openGate(Game& game);
void readMessage(Game& game);
void crushFruit(Game& game);
void drinkFromChalice(Game& game);
void fillChalice(Game& game);
void commitSuicide(Game& game);
void enterDen(Game& game);
void enterCave(Game& game);
void greetChild(Game& game);
void burnMessage(Game& game);
void lightMatches(Game& game);

// Passages shared by several routines and by the wolves' event.
void childInvitation(Game& game);
[[noreturn]] void poisonDeath(Game& game, int pauseUnits);
[[noreturn]] void wolvesAttack(Game& game);

} // namespace bosco
