#include "story/Routines.hpp"

#include "story/Story.hpp"

namespace bosco {

// Placeholders until the story is written.
void lookAtMessage(Game&) {}
void lookAtCaveMouth(Game&) {}
void talkToChild(Game&) {}
void childAttack(Game&) {}
void digWrongPlace(Game&) {}
void digGrave(Game&) {}
void lookIntoGrave(Game&) {}
void openCoffin(Game&) {}
void lookAtCorpse(Game&) {}
void feedWolves(Game&) {}
void breakBox(Game&) {}
void sinkInSwamp(Game&) {}
void eatFruit(Game&) {}
void lookAtChalice(Game&) {}
void enterDenNorth(Game&) {}
void lookAtWolves(Game&) {}
void crossEvilForce(Game&) {}
void zombiesAttack(Game&) {}
void firePistol(Game&) {}
void enterGarden(Game&) {}
void lookAtGate(Game&) {}
void openGate(Game&) {}
void readMessage(Game&) {}
void crushFruit(Game&) {}
void drinkFromChalice(Game&) {}
void fillChalice(Game&) {}
void commitSuicide(Game&) {}
void enterDen(Game&) {}
void enterCave(Game&) {}
void greetChild(Game&) {}
void burnMessage(Game&) {}
void lightMatches(Game&) {}
void childInvitation(Game&) {}
void poisonDeath(Game& game, int) { playerDies(game); }
void wolvesAttack(Game& game) { playerDies(game); }

} // namespace bosco
