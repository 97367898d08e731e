#include "interpreter/TurnLoop.hpp"
#include "platform/posix/Descriptors.hpp"
#include "platform/terminal/PipeConsole.hpp"
#include "platform/posix/TerminalConsole.hpp"
#include "platform/terminal/CommandLine.hpp"
#include "world/World.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The terminal edition's front door: the command line, the folder the game
// plays in, and the program's starts until it ends.
namespace bosco {

namespace {

std::string reasonFor(int error) {
    switch (error) {
    case ENOENT:
        return "non esiste";
    case ENOTDIR:
        return "non è una cartella";
    case EACCES:
        return "accesso negato";
    default:
        return std::strerror(error);
    }
}

// A path of the environment, where the rules for these folders take only
// an absolute one.
std::string absolutePath(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : "";
}

// Makes `directory` the one the game plays in, where its save goes: an
// empty text when done, else why it could not be.
std::string playIn(const std::string& directory) {
    if (::chdir(directory.c_str()) != 0) {
        return "non posso giocare in " + directory + ": " + reasonFor(errno);
    }
    return "";
}

// The same for the player's own folder of this game's data, made (for the
// player alone) when it is missing.
std::string playInDataDirectory() {
    std::string directory = absolutePath("XDG_DATA_HOME");
    if (directory.empty()) {
        directory = absolutePath("HOME");
        if (directory.empty()) {
            return "non so dove tenere i dati del gioco: né XDG_DATA_HOME né HOME "
                   "indicano una cartella";
        }
        directory += "/.local/share";
    }
    directory += "/bosco";
    // Each folder that is missing on the way is made for the player alone.
    for (auto slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        const auto folder = directory.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return "non posso creare " + folder + ": " + reasonFor(errno);
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    return playIn(directory);
}

class PosixHost final : public CommandLineHost {
public:
    std::string playIn(const std::string& directory) override { return bosco::playIn(directory); }
    std::string playInDataDirectory() override { return bosco::playInDataDirectory(); }
    std::string_view dataDirectoryHelp() const override {
        return "$XDG_DATA_HOME/bosco (di solito ~/.local/share/bosco)";
    }
    bool print(std::string_view text) override { return writeAll(STDOUT_FILENO, text); }
    void report(std::string_view line) override {
        std::string text(line);
        text += '\n';
        writeAll(STDERR_FILENO, text);
    }
};

// The terminal console when stdin and stdout are both terminals, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
}

} // namespace

} // namespace bosco

int main(int argc, char** argv) {
    using namespace bosco;
    PosixHost host;
    if (const auto status = followCommandLine({argv + 1, argv + argc}, host)) {
        return *status;
    }
    auto console = openConsole();
    try {
        return runProgram(*console);
    } catch (const WorldTextError& error) {
        console->newLine();
        console.reset(); // the terminal gets its settings back before the report
        host.report(std::string("bosco: the built-in world text is defective: ") + error.what());
    } catch (const std::exception& error) {
        console.reset();
        host.report(std::string("bosco: ") + error.what());
    }
    return 1;
}
