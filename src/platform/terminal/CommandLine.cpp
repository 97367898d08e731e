/*
 * Turns the arguments into an exit status, or into nothing when the game may start.
 * followCommandLine takes them from left to right and hands a folder to the host as soon as it is
 * met, so a folder that fails before --help ends the program without the help text. Help and
 * version go out through the host's print, diagnostics through its report, with quoted arguments
 * passed through shown first. Misuse and a refused folder give USAGE_ERROR.
 */
#include "platform/terminal/CommandLine.hpp"

#include "platform/terminal/Reasons.hpp"

#include <cerrno>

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
    // The text so far ends in the indent of the descriptions, so the host's first line needs none
    // of its own.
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
    line += shown(argument);
    line += " (vedi bosco --help)";
    host.report(line);
    return USAGE_ERROR;
}

int answer(CommandLineHost& host, std::string_view text) {
    if (host.print(text)) {
        return 0;
    }
    // errno still has to be the one print left, so nothing may come between the failed print and
    // this line.
    host.report("bosco: non posso scrivere sull'uscita: " + reasonFor(errno));
    return 1;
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

std::string shown(std::string_view text) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls come as two bytes, C2 80 to C2 9F, and some terminals
        // obey them as they obey ESC.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7F || c1) {
            // Both bytes of a C1 control are escaped together: C2 9B becomes \xc2\x9b, while C2 A0
            // is no control and is copied as it is.
            for (std::size_t end = i + (c1 ? 2 : 1); i < end; ++i) {
                const auto escapedByte = static_cast<unsigned char>(text[i]);
                escaped += "\\x";
                escaped += DIGITS[escapedByte >> 4];
                escaped += DIGITS[escapedByte & 0xF];
            }
            // The inner loop stopped one past the last escaped byte; the outer ++i would otherwise
            // skip a byte.
            --i;
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

std::optional<int> followCommandLine(const std::vector<std::string>& arguments,
                                     CommandLineHost& host) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Empty until an option names a folder; an empty name, as in `--directory=`, still counts
        // as one and goes to playIn.
        std::optional<std::string> directory;
        if (argument == "--") {
            // A last `--` is accepted and does nothing; whatever follows it is refused, even a
            // known option.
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
            // The next argument is taken as the folder whatever it looks like: `-C --help` asks
            // for a folder called --help.
            if (++i == arguments.size()) {
                return misused(host, "manca la cartella dopo ", argument);
            }
            directory = arguments[i];
        } else if (argument.starts_with("--directory=")) {
            directory = argument.substr(argument.find('=') + 1);
        } else if (argument.starts_with("-C")) {
            // All that follows the two letters is the name, so `-C=x` means the folder `=x`.
            directory = argument.substr(2);
        } else if (argument.starts_with('-') && argument != "-") {
            return misused(host, "opzione sconosciuta: ", argument);
        } else {
            return misused(host, "argomento inatteso: ", argument);
        }
        if (directory) {
            if (const auto why = host.playIn(*directory); !why.empty()) {
                return failureStatus(host,
                                     "non posso giocare in " + shown(*directory) + ": " + why);
            }
        }
    }
    return std::nullopt;
}

} // namespace bosco
