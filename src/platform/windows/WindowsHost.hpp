#pragma once

#include "platform/terminal/CommandLine.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

// What the shared command line asks of Windows, and how a player of a
// console game started by a double-click expects its window to behave.
namespace bosco {

// The arguments as the shared command line takes them: UTF-8, the program's
// name left out, and `/?`, the help option of every Windows command, as
// --help.
std::vector<std::string> windowsArguments(int argc, wchar_t** argv);

// Why `directory` is no folder to play in before the system is even asked:
// a device's name (NUL, CON, COM1 and their kin, which Windows finds in
// every folder); an empty text for any other.
std::string deviceNameReason(const std::string& directory);

class WindowsHost final : public CommandLineHost {
public:
    std::string playIn(const std::string& directory) override;
    std::string playInDataDirectory() override;
    std::string_view dataDirectoryHelp() const override { return "%APPDATA%\\bosco"; }
    bool print(std::string_view text) override;
    void report(std::string_view line) override;
};

// The line that holds a window of the game's own open until a key is pressed.
inline constexpr std::string_view CLOSING_LINE = "- Premi un tasto per chiudere la finestra -";

// Whether the program is the only one on its console, as after a
// double-click: the window closes with it, so what it printed last would go
// unread. Started from a prompt, a script or with a pipe, it is not.
bool aloneOnConsole();

// Shows the closing line on the console and waits for a key, when the
// program is alone on it.
void holdWindowUntilAKey();

} // namespace bosco
