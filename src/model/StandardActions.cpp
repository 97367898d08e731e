/*
 * Carries out the standard verbs on the current Game. They rely on resolveCommand having filled
 * game.command, and they change the room, one object's location or the quit flag.
 */
#include "model/StandardActions.hpp"

#include "console/Dialogue.hpp"
#include "model/Presentation.hpp"

namespace bosco {

void goDirection(Game& game) {
    // The verb's code itself selects the exit, and 0 means there is no way.
    const int destination = game.world.room(game.state.currentRoom).exit(game.command.verbCode);
    if (destination == 0) {
        game.say("- Di li' non puoi andare.");
    } else {
        game.state.currentRoom = destination;
    }
}

void takeObject(Game& game) {
    // Needs an object at hand: object 0 would make the checked lookup throw. dropObject tests for
    // 0 itself.
    auto& location = game.location(game.command.atHandObject);
    if (location == CARRIED) {
        game.say("- Gia' fatto.");
    } else if (location < 0) {
        game.say("- Non e' possibile.");
    } else {
        location = CARRIED;
        game.say("Fatto.");
    }
}

void dropObject(Game& game) {
    const int object = game.command.atHandObject;
    if (object == 0 || !game.isCarried(object)) {
        game.say("- Non ce l'hai.");
    } else {
        game.location(object) = game.state.currentRoom;
        game.say("Fatto.");
    }
}

void lookAround(Game& game) {
    game.say("Non noto nulla di particolare.");
}

void showInventory(Game& game) {
    game.console.printText("Possiedi:");
    game.console.newLine();
    game.console.newLine();
    if (!listObjects(game, CARRIED, "- ")) {
        game.say("- Un bel nulla.");
    }
}

void quitGame(Game& game) {
    if (askYesNo(game.console, "Vuoi smettere di giocare")) {
        // Only sets the flag; runTurnLoop stops once the current turn is over.
        game.quitRequested = true;
    }
}

} // namespace bosco
