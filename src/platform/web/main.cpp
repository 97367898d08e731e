#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "platform/web/WebConsole.hpp"
#include "world/World.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <emscripten.h>

#include <cstddef>
#include <optional>
#include <string>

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

// The console of this instance, which its end hands over and closes.
bosco::WebConsole* shown = nullptr;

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

// The end and the restart of a program on the page: each ends this instance
// of the game's code, without a throw, and the page starts another, which
// reads the world anew and begins at the title. The page keeps no shell to
// go back to: after an end, the key that starts the next game is awaited
// here, before this instance goes.
namespace bosco {

void endProgram(int /*status*/) {
    shown->awaitNewGame();
    shown->endInstance();
}

void restartProgram() {
    shown->endInstance();
}

} // namespace bosco

// The page's front door: no command line and no folders; its one save lives
// in the browser's storage. One instance of the game's code is one program
// start; the page starts the first at the state it kept, if any.
int main() {
    using namespace bosco;
    WebConsole console;
    shown = &console;
    ProgramStart start{.atPrompt = keptPrompt(), .watcher = [](const Game& game) {
                           const auto text = formatSavedGame(game.state);
                           keepPromptState(text.data(), text.size(), game.command.atHandObject);
                       }};
    if (start.atPrompt) {
        console.showNothingUntilWait();
    }
    startProgram(console, worldDataText, start);
}
