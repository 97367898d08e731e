/*
 * Carries the game from program start to exit status. runProgram repeats startProgram, which loads
 * the world, builds a Game on it and plays turns; how a start ended comes back as an exception.
 * Each turn passes the next one whether its command was understood, and the end-of-turn events
 * depend on that flag.
 */
#include "interpreter/TurnLoop.hpp"

#include "console/Dialogue.hpp"
#include "interpreter/Parser.hpp"
#include "interpreter/RuleLookup.hpp"
#include "model/Presentation.hpp"
#include "story/Story.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

namespace bosco {

bool playTurn(Game& game, bool lastUnderstood) {
    describeRoom(game);
    if (lastUnderstood) {
        runEndOfTurnEvents(game);
    }
    game.console.newLine();
    game.console.newLine();
    const auto commandLine = readCommand(game.console);
    const auto command = parseCommand(game.world, commandLine);
    // The message slot: the parser's complaint, or the rule lookup's.
    const std::string_view complaint =
        command.understood() ? resolveCommand(game, command.verbCode, command.nounCode)
                             : command.message;
    if (!complaint.empty()) {
        game.say(complaint);
    }
    // A command refused with NOT_HERE also leaves the complaint empty, so it counts as understood
    // and time passes for it.
    return complaint.empty();
}

void runTurnLoop(Game& game) {
    // Time passes once before the first command.
    bool understood = true;
    while (!game.quitRequested) {
        understood = playTurn(game, understood);
    }
}

void startProgram(Console& console, std::string_view worldText) {
    console.clearScreen();
    const auto loaded = loadWorld(console, worldText);
    if (!loaded.inOrder) {
        console.newLine();
        endProgram(1);
    }
    // The Game keeps a reference to the world inside loaded, so loaded must outlive it.
    Game game(console, loaded.world);
    startGame(game);
    waitForSpace(console);
    runTurnLoop(game);
    console.newLine();
    endProgram(0);
}

int runProgram(Console& console, std::string_view worldText) {
    for (;;) {
        try {
            startProgram(console, worldText);
        } catch (const ProgramRestart&) {
            // Nothing of the dead game survives: the next start reads the world anew.
        } catch (const ProgramEnd& end) {
            return end.status;
        }
    }
}

int runProgram(Console& console) {
    return runProgram(console, worldDataText);
}

} // namespace bosco
