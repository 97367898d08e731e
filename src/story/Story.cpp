#include "story/Story.hpp"

#include "console/Dialogue.hpp"
#include "model/SavedGame.hpp"
#include "story/Introduction.hpp"
#include "story/Routines.hpp"
#include "story/StoryPlaces.hpp"

namespace bosco {

using namespace objects;
using namespace rooms;

namespace {

void wolvesEvent(Game& game, int timer) {
    if (timer == 1 && game.state.currentRoom == DEN) {
        wolvesAttack(game);
    } else if (timer == 1 && game.state.currentRoom == DEN_MOUTH) {
        game.say("I lupi tornano dentro la grotta.");
    } else if (timer == 0) {
        game.location(WOLVES) = OUT_OF_PLAY;
    }
}

// Counts a running timer down; true when it was running, so its event is due.
// A timer restored below zero never reaches 0 and would run for ever; it
// rests at the lowest number a save can hold, still running, so that a game
// saved after any number of turns can be restored.
bool countDown(int& timer) {
    if (timer == 0) {
        return false;
    }
    if (timer > SAVED_VALUE_MIN) {
        --timer;
    }
    return true;
}

constexpr std::string_view DEATH_LINES[] = {
    "              Ora sei morto.",
    "Le tue ossa marciranno per sempre",
    "     in questo bosco immondo e malsano.",
    "           Ma non ti preoccupare: con un po' di fortuna",
    "diventerai uno zombi.",
    "                                  Che culo!",
};

} // namespace

void startGame(Game& game) {
    showTitleAndIntroduction(game.console);
    game.state.currentRoom = 1;
    game.state.noiseAheadTimer = 50;
    game.state.watcherTimer = 100;
    game.state.noiseBehindTimer = 175;
    game.blankLine();
}

void runEndOfTurnEvents(Game& game) {
    auto& state = game.state;
    if (countDown(state.wolfTimer)) {
        wolvesEvent(game, state.wolfTimer);
    }
    if (countDown(state.noiseAheadTimer) && state.noiseAheadTimer == 1) {
        game.say("Ho sentito un rumore davanti a me!!!");
    }
    if (countDown(state.watcherTimer) && state.watcherTimer == 1) {
        game.say("Qualcuno mi sta osservando!!!");
    }
    if (countDown(state.noiseBehindTimer) && state.noiseBehindTimer == 1) {
        game.say("Ho sentito un rumore alle mie spalle!!!");
    }
    // The story never starts the spare timer; only a restored save can, and
    // its line, the timer's own name, shows that it runs.
    if (countDown(state.spareTimer)) {
        game.blankLine();
        game.say("T5");
    }
}

void playerDies(Game& game) {
    waitForSpace(game.console);
    game.blankLine();
    for (auto line : DEATH_LINES) {
        game.say(line);
    }
    game.blankLine();
    if (askYesNo(game.console, "Vuoi giocare ancora")) {
        restartProgram();
    }
    game.blankLine();
    game.blankLine();
    game.say("Ciao!");
    game.blankLine();
    endProgram(0);
}

} // namespace bosco
