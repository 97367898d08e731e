#include "console/OpenConsole.hpp"
#include "interpreter/TurnLoop.hpp"
#include "world/World.hpp"

#include <exception>
#include <iostream>

int main() {
    auto console = bosco::openConsole();
    try {
        for (;;) {
            const int status = bosco::runProgram(*console);
            if (!console->startAgain()) {
                return status;
            }
        }
    } catch (const bosco::WorldTextError& error) {
        console->newLine();
        console.reset(); // the terminal gets its settings back before the report
        std::cerr << "bosco: the built-in world text is defective: " << error.what() << '\n';
    } catch (const std::exception& error) {
        console.reset();
        std::cerr << "bosco: " << error.what() << '\n';
    }
    return 1;
}
