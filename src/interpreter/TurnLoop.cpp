#include "interpreter/TurnLoop.hpp"

#include "console/Dialogue.hpp"
#include "interpreter/Parser.hpp"
#include "interpreter/RuleLookup.hpp"
#include "model/Presentation.hpp"
#include "story/Story.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

namespace bosco {

namespace {

// The second half of a turn, from its prompt on: true when understood.
bool answerCommand(Game& game) {
    const auto commandLine = readCommand(game.console);
    const auto command = parseCommand(game.world, commandLine);
    // The message slot: the parser's complaint, or the rule lookup's.
    const std::string_view complaint =
        command.understood() ? resolveCommand(game, command.verbCode, command.nounCode)
                             : command.message;
    if (!complaint.empty()) {
        game.say(complaint);
    }
    return complaint.empty();
}

// The first half of a turn, up to its prompt.
void reachPrompt(Game& game, bool lastUnderstood, const PromptWatcher& watcher) {
    describeRoom(game);
    if (lastUnderstood) {
        runEndOfTurnEvents(game);
    }
    game.console.newLine();
    game.console.newLine();
    if (watcher) {
        watcher(game);
    }
}

void playTurns(Game& game, bool understood, const PromptWatcher& watcher) {
    while (!game.quitRequested) {
        reachPrompt(game, understood, watcher);
        understood = answerCommand(game);
    }
}

} // namespace

bool playTurn(Game& game, bool lastUnderstood) {
    reachPrompt(game, lastUnderstood, {});
    return answerCommand(game);
}

void runTurnLoop(Game& game, const PromptWatcher& watcher) {
    // Time passes once before the first command.
    playTurns(game, true, watcher);
}

void startProgram(Console& console, std::string_view worldText, const ProgramStart& start) {
    if (!start.atPrompt) {
        console.clearScreen();
    }
    const auto loaded = loadWorld(console, worldText);
    if (!loaded.inOrder) {
        console.newLine();
        endProgram(1);
    }
    Game game(console, loaded.world);
    if (start.atPrompt) {
        game.state = start.atPrompt->state;
        game.command.atHandObject = start.atPrompt->atHandObject;
        playTurns(game, answerCommand(game), start.watcher);
    } else {
        startGame(game);
        waitForSpace(console);
        runTurnLoop(game, start.watcher);
    }
    console.newLine();
    endProgram(0);
}

int runProgram(Console& console, std::string_view worldText, ProgramStart start) {
    for (;;) {
        try {
            startProgram(console, worldText, start);
        } catch (const ProgramRestart&) {
            // Nothing of the dead game survives: the next start reads the
            // world anew, from the title.
            start.atPrompt.reset();
        } catch (const ProgramEnd& end) {
            return end.status;
        }
    }
}

int runProgram(Console& console) {
    return runProgram(console, worldDataText);
}

} // namespace bosco
