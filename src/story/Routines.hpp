#pragma once

#include "model/Game.hpp"

#include <span>
#include <string_view>

namespace bosco {

// The story's scripted action routines, by number. Those that only print
// fixed lines are data: see fixedResponse below.
void lookAtMessage(Game& game);    // 9
void lookAtCaveMouth(Game& game);  // 11
void talkToChild(Game& game);      // 21
void childAttack(Game& game);      // 22
void digWrongPlace(Game& game);    // 23
void digGrave(Game& game);         // 24
void lookIntoGrave(Game& game);    // 25
void openCoffin(Game& game);       // 26
void lookAtCorpse(Game& game);     // 27
void feedWolves(Game& game);       // 30
void breakBox(Game& game);         // 34
void sinkInSwamp(Game& game);      // 39
void eatFruit(Game& game);         // 43
void lookAtChalice(Game& game);    // 50
void enterDenNorth(Game& game);    // 51
void lookAtWolves(Game& game);     // 52
void crossEvilForce(Game& game);   // 53
void zombiesAttack(Game& game);    // 54
void firePistol(Game& game);       // 55
void enterGarden(Game& game);      // 58
void lookAtGate(Game& game);       // 59
void openGate(Game& game);         // 60
void readMessage(Game& game);      // 61
void crushFruit(Game& game);       // 66
void drinkFromChalice(Game& game); // 68
void fillChalice(Game& game);      // 69
void commitSuicide(Game& game);    // 70
void enterDen(Game& game);         // 72
void enterCave(Game& game);        // 73
void greetChild(Game& game);       // 76
void burnMessage(Game& game);      // 81
void lightMatches(Game& game);     // 82

// Passages shared by several routines and by the wolves' event.
void childInvitation(Game& game);
[[noreturn]] void poisonDeath(Game& game, int pauseUnits);
[[noreturn]] void wolvesAttack(Game& game);

// The lines of a routine whose only job is to print them; empty for any
// other number.
std::span<const std::string_view> fixedResponse(int routine);
// The numbers that have fixed lines, in ascending order.
std::span<const int> fixedResponseNumbers();

void printLines(Game& game, std::span<const std::string_view> lines);

template <int ROUTINE> void printFixedResponse(Game& game) {
    printLines(game, fixedResponse(ROUTINE));
}

} // namespace bosco
