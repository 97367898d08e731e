#include "interpreter/TurnLoop.hpp"
#include "platform/Platform.hpp"
#include "world/World.hpp"

#include <exception>
#include <string>

namespace {

void report(std::string_view what, const char* detail) {
    std::string line = "bosco: ";
    line += what;
    line += detail;
    bosco::reportFailure(line);
}

} // namespace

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
        report("the built-in world text is defective: ", error.what());
    } catch (const std::exception& error) {
        console.reset();
        report("", error.what());
    }
    return 1;
}
