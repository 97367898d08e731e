/*
 * Handles the command line, then plays games until the console declines another. followCommandLine
 * either yields an exit status, which ends the program before a console is opened, or nothing,
 * which starts the game. Exceptions that leave a game are reported here and end with status 1.
 */
#include "interpreter/TurnLoop.hpp"
#include "platform/Platform.hpp"
#include "world/World.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Kept apart from status 1, which stands for a failure while answering or playing.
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

void report(std::string_view what, const char* detail) {
    std::string line = "bosco: ";
    line += what;
    line += detail;
    bosco::reportFailure(line);
}

int misused(std::string_view what, std::string_view argument) {
    std::string line = "bosco: ";
    line += what;
    line += argument;
    line += " (vedi bosco --help)";
    bosco::reportFailure(line);
    return USAGE_ERROR;
}

int answer(std::string_view text) {
    return bosco::printForUser(text) ? 0 : 1;
}

// A folder to play in was asked for; the exit status when it cannot be had.
std::optional<int> settle(const std::string& failure) {
    if (failure.empty()) {
        return std::nullopt;
    }
    report(failure, "");
    return USAGE_ERROR;
}

// Follows the options in their order, as make and tar follow their -C: an
// exit status when the program ends here, nothing when the game starts.
std::optional<int> followCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<std::string> directory;
        // A closing "--" is accepted, but the program takes no plain arguments, so anything after
        // it is refused.
        if (argument == "--") {
            if (i + 1 < argc) {
                return misused("argomento inatteso: ", argv[i + 1]);
            }
        } else if (argument == "--help") {
            return answer(USAGE);
        } else if (argument == "--version") {
            return answer(VERSION);
        } else if (argument == "--data-directory") {
            if (const auto status = settle(bosco::playInDataDirectory())) {
                return status;
            }
        } else if (argument == "-C" || argument == "--directory") {
            // Steps on to the folder's own argument, so the loop does not read it again as an
            // option. The variable argument still holds the option's name for the complaint.
            if (++i == argc) {
                return misused("manca la cartella dopo ", argument);
            }
            directory = argv[i];
        } else if (argument.starts_with("--directory=")) {
            // Cuts at the first equals sign, so --directory=a=b gives the folder a=b.
            directory = argument.substr(argument.find('=') + 1);
        } else if (argument.starts_with("-C")) {
            // The bare -C was matched above, so text follows here: -Cgiochi gives giochi.
            directory = argument.substr(2);
        } else if (argument.starts_with('-') && argument != "-") {
            // A lone "-" is not taken as an option and falls through to the unexpected argument.
            return misused("opzione sconosciuta: ", argument);
        } else {
            return misused("argomento inatteso: ", argument);
        }
        // Tests whether a folder was given, not whether its name has text: "--directory=" still
        // reaches playIn with an empty name. A folder that fails ends the program at once, before
        // later options are looked at, even --help.
        if (directory) {
            if (const auto status = settle(bosco::playIn(*directory))) {
                return status;
            }
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto status = followCommandLine(argc, argv)) {
        return *status;
    }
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
        // The console is destroyed before the report, so the message is written after its cleanup.
        console.reset();
        report("", error.what());
    }
    return 1;
}
