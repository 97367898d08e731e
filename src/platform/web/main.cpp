#include "interpreter/TurnLoop.hpp"
#include "platform/web/WebConsole.hpp"
#include "world/World.hpp"

#include <emscripten.h>

#include <cstddef>
#include <exception>
#include <string>

EM_JS(void, reportToPage, (const char* bytes, std::size_t length),
      { Module["reportFailure"](UTF8ToString(bytes, length)); });

namespace {

// Why the program could not go on, for the page to show.
void report(const std::string& what) {
    const std::string line = "bosco: " + what;
    reportToPage(line.data(), line.size());
}

} // namespace

// The page's front door: no command line and no folders; its one save lives
// in the browser's storage. A game that has ended is followed by another, at
// a key, for the page has no shell to go back to.
int main() {
    using namespace bosco;
    WebConsole console;
    try {
        for (;;) {
            runProgram(console);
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
