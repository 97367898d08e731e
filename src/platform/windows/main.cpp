#include "platform/terminal/CommandLine.hpp"
#include "platform/windows/Ending.hpp"
#include "platform/windows/FineTimer.hpp"
#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/WindowsConsole.hpp"
#include "platform/windows/WindowsHost.hpp"

#include <memory>

#include <windows.h>

// The Windows edition's front door: the command line, the folder the game
// plays in, and the program's starts until it ends.
namespace bosco {

namespace {

// The console edition when stdin and stdout are both the console, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (isConsole(input) && isConsole(output)) {
        return std::make_unique<WindowsConsole>(input, output);
    }
    return std::make_unique<WindowsPipeConsole>();
}

int play(const std::vector<std::string>& arguments) {
    WindowsHost host;
    if (const auto status = followCommandLine(arguments, host)) {
        return *status;
    }
    ending::watch();
    return playToTheEnd(openConsole(), host);
}

} // namespace

} // namespace bosco

int wmain(int argc, wchar_t** argv) {
    using namespace bosco;
    const int status = play(windowsArguments(argc, argv));
    // Whatever ended the program, its last lines are read before the window
    // of its own goes.
    holdWindowUntilAKey();
    return status;
}
