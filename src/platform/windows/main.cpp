#include "interpreter/TurnLoop.hpp"
#include "platform/terminal/CommandLine.hpp"
#include "platform/terminal/PipeConsole.hpp"
#include "platform/windows/Ending.hpp"
#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/SystemErrors.hpp"
#include "platform/windows/WideText.hpp"
#include "platform/windows/WindowsConsole.hpp"
#include "world/World.hpp"

#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <timeapi.h>
#include <windows.h>

// The Windows edition's front door: the command line, the folder the game
// plays in, and the program's starts until it ends.
namespace bosco {

namespace {

std::string playIn(const std::string& directory) {
    if (!SetCurrentDirectoryW(widen(directory).c_str())) {
        return reasonForError(GetLastError());
    }
    return "";
}

// %APPDATA%\bosco, made when it is missing. The folder of the player's
// roaming data is the player's alone, and so is what is made in it.
std::string playInDataDirectory() {
    wchar_t appData[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) {
        return "non so dove tenere i dati del gioco: APPDATA non indica una cartella";
    }
    const std::wstring directory = std::wstring(appData, length) + L"\\bosco";
    std::string why;
    if (!CreateDirectoryW(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        why = reasonForError(GetLastError());
    } else {
        why = playIn(narrow(directory));
    }
    if (why.empty()) {
        return "";
    }
    return "non posso usare la cartella dei dati " + shown(narrow(directory)) + ": " + why;
}

class WindowsHost final : public CommandLineHost {
public:
    std::string playIn(const std::string& directory) override { return bosco::playIn(directory); }
    std::string playInDataDirectory() override { return bosco::playInDataDirectory(); }
    std::string_view dataDirectoryHelp() const override { return "%APPDATA%\\bosco"; }
    bool print(std::string_view text) override {
        if (writeAll(GetStdHandle(STD_OUTPUT_HANDLE), text)) {
            return true;
        }
        errno = errnoFor(GetLastError());
        return false;
    }
    void report(std::string_view line) override {
        std::string text(line);
        text += '\n';
        writeAll(GetStdHandle(STD_ERROR_HANDLE), text);
    }
};

// The console edition when stdin and stdout are both the console, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (isConsole(input) && isConsole(output)) {
        return std::make_unique<WindowsConsole>(input, output);
    }
    return std::make_unique<PipeConsole>();
}

// The system's timer ticks every millisecond while the game runs, rather
// than every 15.6, so a short pause of 46.875 ms lasts what it does on the
// other systems.
class FineTimer {
public:
    FineTimer() { timeBeginPeriod(1); }
    ~FineTimer() { timeEndPeriod(1); }
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;
};

} // namespace

} // namespace bosco

int wmain(int argc, wchar_t** argv) {
    using namespace bosco;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(narrow(argv[i]));
    }
    WindowsHost host;
    if (const auto status = followCommandLine(arguments, host)) {
        return *status;
    }
    ending::watch();
    const FineTimer timer;
    auto console = openConsole();
    try {
        return runProgram(*console);
    } catch (const WorldTextError& error) {
        console->newLine();
        console.reset(); // the console gets its modes back before the report
        host.report(std::string("bosco: the built-in world text is defective: ") + error.what());
    } catch (const std::exception& error) {
        console.reset();
        host.report(std::string("bosco: ") + error.what());
    }
    return 1;
}
