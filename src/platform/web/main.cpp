#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "platform/web/WebConsole.hpp"
#include "world/World.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <emscripten.h>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

EM_JS(void, reportToPage, (const char* bytes, std::size_t length),
      { Module["reportFailure"](UTF8ToString(bytes, length)); });

// The state of the game at each command prompt, in a save's own text, for
// the page to keep with the session: a reload starts there.
EM_JS(void, keepPromptState, (const char* bytes, std::size_t length, int atHandObject),
      { Module["keepPromptState"](UTF8ToString(bytes, length), atHandObject); });

// The state the page kept at the prompt its story stands at, if it starts
// the game there: the length of its text (0 for none), then the text and
// the object at hand.
EM_JS(int, keptStateLength, (), {
    const kept = Module["keptPrompt"];
    return kept ? kept.state.length : 0;
});
EM_JS(void, copyKeptState, (char* into), {
    const text = Module["keptPrompt"].state;
    for (let i = 0; i < text.length; ++i) {
        HEAPU8[into + i] = text.charCodeAt(i);
    }
});
EM_JS(int, keptAtHandObject, (), { return Module["keptPrompt"].atHandObject; });
// The kept state does not fit this game: the page plays its session again.
EM_JS(void, refuseKeptState, (), { Module["refuseKeptPrompt"](); });

namespace {

// Why the program could not go on, for the page to show.
void report(const std::string& what) {
    const std::string line = "bosco: " + what;
    reportToPage(line.data(), line.size());
}

std::optional<bosco::PromptState> keptPrompt() {
    const auto length = keptStateLength();
    if (length <= 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    copyKeptState(text.data());
    auto state = bosco::parseSavedGame(text, bosco::readWorld(bosco::worldDataText));
    if (!state) {
        refuseKeptState();
        return std::nullopt;
    }
    return bosco::PromptState{std::move(*state), keptAtHandObject()};
}

} // namespace

// The page's front door: no command line and no folders; its one save lives
// in the browser's storage. A game that has ended is followed by another, at
// a key, for the page has no shell to go back to.
int main() {
    using namespace bosco;
    WebConsole console;
    try {
        ProgramStart start{.atPrompt = keptPrompt(), .watcher = [](const Game& game) {
                               const auto text = formatSavedGame(game.state);
                               keepPromptState(text.data(), text.size(), game.command.atHandObject);
                           }};
        if (start.atPrompt) {
            console.showNothingUntilWait();
        }
        for (;;) {
            runProgram(console, worldDataText, start);
            start.atPrompt.reset();
            console.awaitNewGame();
        }
    } catch (const ProgramEnd& end) {
        // The page never ends its input; should it, the game is over.
        return end.status;
    } catch (const WorldTextError& error) {
        console.newLine();
        report(std::string("the built-in world text is defective: ") + error.what());
    } catch (const std::exception& error) {
        report(error.what());
    }
    return 1;
}
