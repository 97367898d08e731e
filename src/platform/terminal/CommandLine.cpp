#include "platform/terminal/CommandLine.hpp"

namespace bosco {

namespace {

std::string usage(const CommandLineHost& host) {
    std::string text = "Uso: bosco [OPZIONI]\n"
                       "Fuga dal bosco, un'avventura testuale: ti risvegli in un bosco, di notte,\n"
                       "e devi uscirne vivo.\n"
                       "\n"
                       "  -C CARTELLA, --directory=CARTELLA\n"
                       "                      gioca nella CARTELLA, dove SALVA scrive VARNO.SIT\n"
                       "  --data-directory    gioca nella cartella dei dati del giocatore,\n"
                       "                      ";
    text += host.dataDirectoryHelp();
    text += "\n"
            "  --help              mostra questo aiuto ed esce\n"
            "  --version           mostra la versione ed esce\n"
            "\n"
            "Senza opzioni si gioca nella cartella corrente.\n";
    return text;
}

constexpr std::string_view VERSION = "bosco " BOSCO_VERSION "\n"
                                     "Licenza MIT\n";

int misused(CommandLineHost& host, std::string_view what, std::string_view argument) {
    std::string line = "bosco: ";
    line += what;
    line += argument;
    line += " (vedi bosco --help)";
    host.report(line);
    return USAGE_ERROR;
}

int answer(CommandLineHost& host, std::string_view text) {
    return host.print(text) ? 0 : 1;
}

// The exit status when the folder asked for cannot be played in, nothing
// when the game may start there.
std::optional<int> failureStatus(CommandLineHost& host, const std::string& failure) {
    if (failure.empty()) {
        return std::nullopt;
    }
    host.report("bosco: " + failure);
    return USAGE_ERROR;
}

} // namespace

std::optional<int> followCommandLine(const std::vector<std::string>& arguments,
                                     CommandLineHost& host) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::optional<std::string> directory;
        if (argument == "--") {
            if (i + 1 < arguments.size()) {
                return misused(host, "argomento inatteso: ", arguments[i + 1]);
            }
        } else if (argument == "--help") {
            return answer(host, usage(host));
        } else if (argument == "--version") {
            return answer(host, VERSION);
        } else if (argument == "--data-directory") {
            if (const auto status = failureStatus(host, host.playInDataDirectory())) {
                return status;
            }
        } else if (argument == "-C" || argument == "--directory") {
            if (++i == arguments.size()) {
                return misused(host, "manca la cartella dopo ", argument);
            }
            directory = arguments[i];
        } else if (argument.starts_with("--directory=")) {
            directory = argument.substr(argument.find('=') + 1);
        } else if (argument.starts_with("-C")) {
            directory = argument.substr(2);
        } else if (argument.starts_with('-') && argument != "-") {
            return misused(host, "opzione sconosciuta: ", argument);
        } else {
            return misused(host, "argomento inatteso: ", argument);
        }
        if (directory) {
            if (const auto status = failureStatus(host, host.playIn(*directory))) {
                return status;
            }
        }
    }
    return std::nullopt;
}

} // namespace bosco
