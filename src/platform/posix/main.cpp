#include "interpreter/TurnLoop.hpp"
#include "platform/posix/Descriptors.hpp"
#include "platform/posix/PipeConsole.hpp"
#include "platform/posix/TerminalConsole.hpp"
#include "world/World.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

// The terminal edition's front door: the command line, the folder the game
// plays in, and the program's starts until it ends.
namespace bosco {

namespace {

constexpr int USAGE_ERROR = 2;

constexpr std::string_view USAGE =
    "Uso: bosco [OPZIONI]\n"
    "Fuga dal bosco, un'avventura testuale: ti risvegli in un bosco, di notte,\n"
    "e devi uscirne vivo.\n"
    "\n"
    "  -C CARTELLA, --directory=CARTELLA\n"
    "                      gioca nella CARTELLA, dove SALVA scrive VARNO.SIT\n"
    "  --data-directory    gioca nella cartella dei dati del giocatore,\n"
    "                      $XDG_DATA_HOME/bosco (di solito ~/.local/share/bosco)\n"
    "  --help              mostra questo aiuto ed esce\n"
    "  --version           mostra la versione ed esce\n"
    "\n"
    "Senza opzioni si gioca nella cartella corrente.\n";

constexpr std::string_view VERSION = "bosco " BOSCO_VERSION "\n"
                                     "Licenza MIT\n";

// A line for whoever started the program, away from the game's own output:
// why the program could not go on.
void report(std::string_view what, std::string_view detail = {}) {
    std::string line = "bosco: ";
    line += what;
    line += detail;
    line += '\n';
    writeAll(STDERR_FILENO, line);
}

int misused(std::string_view what, std::string_view argument) {
    std::string line(what);
    line += argument;
    line += " (vedi bosco --help)";
    report(line);
    return USAGE_ERROR;
}

int answer(std::string_view text) {
    return writeAll(STDOUT_FILENO, text) ? 0 : 1;
}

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

// The exit status when the folder asked for cannot be played in, nothing
// when the game may start there.
std::optional<int> failureStatus(const std::string& failure) {
    if (failure.empty()) {
        return std::nullopt;
    }
    report(failure);
    return USAGE_ERROR;
}

// The terminal console when stdin and stdout are both terminals, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
}

// Follows the options in their order, as make and tar follow their -C: an
// exit status when the program ends here, nothing when the game starts.
std::optional<int> followCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<std::string> directory;
        if (argument == "--") {
            if (i + 1 < argc) {
                return misused("argomento inatteso: ", argv[i + 1]);
            }
        } else if (argument == "--help") {
            return answer(USAGE);
        } else if (argument == "--version") {
            return answer(VERSION);
        } else if (argument == "--data-directory") {
            if (const auto status = failureStatus(playInDataDirectory())) {
                return status;
            }
        } else if (argument == "-C" || argument == "--directory") {
            if (++i == argc) {
                return misused("manca la cartella dopo ", argument);
            }
            directory = argv[i];
        } else if (argument.starts_with("--directory=")) {
            directory = argument.substr(argument.find('=') + 1);
        } else if (argument.starts_with("-C")) {
            directory = argument.substr(2);
        } else if (argument.starts_with('-') && argument != "-") {
            return misused("opzione sconosciuta: ", argument);
        } else {
            return misused("argomento inatteso: ", argument);
        }
        if (directory) {
            if (const auto status = failureStatus(playIn(*directory))) {
                return status;
            }
        }
    }
    return std::nullopt;
}

} // namespace

} // namespace bosco

int main(int argc, char** argv) {
    using namespace bosco;
    if (const auto status = followCommandLine(argc, argv)) {
        return *status;
    }
    auto console = openConsole();
    try {
        return runProgram(*console);
    } catch (const WorldTextError& error) {
        console->newLine();
        console.reset(); // the terminal gets its settings back before the report
        report("the built-in world text is defective: ", error.what());
    } catch (const std::exception& error) {
        console.reset();
        report(error.what());
    }
    return 1;
}
