#include "platform/terminal/CommandLine.hpp"

#include "console/Utf8.hpp"
#include "interpreter/TurnLoop.hpp"
#include "platform/terminal/Reasons.hpp"
#include "world/World.hpp"

#include <cerrno>
#include <exception>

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

// The code point of the valid UTF-8 character that starts `text`, its
// length in `bytes`; nothing for a byte that starts none (a stray byte, a
// sequence cut short, an overlong form, a surrogate).
std::optional<char32_t> decodeCharacter(std::string_view text, std::size_t& bytes) {
    bytes = characterBytes(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    if (bytes == 1) {
        return lead < 0x80 ? std::optional<char32_t>(lead) : std::nullopt;
    }
    char32_t point = lead & (0x7F >> bytes);
    for (std::size_t i = 1; i < bytes; ++i) {
        point = point << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < SMALLEST[bytes] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        bytes = 1;
        return std::nullopt;
    }
    return point;
}

// The characters a terminal obeys or that reorder what follows them: the C0
// and C1 controls and DEL (ESC and CSI drive the terminal), and the
// bidirectional embeddings, overrides, isolates and marks, which can make a
// name read backwards or hide where it ends.
bool controls(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E ||
           point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069);
}

// How much of a value a diagnostic shows, in characters of its escaped form:
// a folder's whole name (a name takes up to 255 bytes) and as much again of
// the folders above it, while a line stays within seven lines of an
// 80-column terminal whatever the environment holds.
constexpr std::size_t MAX_SHOWN = 512;

} // namespace

std::string shown(std::string_view text) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string escaped;
    std::size_t characters = 0;
    std::string piece;
    for (std::size_t i = 0, bytes = 0; i < text.size(); i += bytes) {
        const auto point = decodeCharacter(text.substr(i), bytes);
        piece.clear();
        std::size_t width = 1;
        if (point == U'\n') {
            piece = "\\n";
            width = 2;
        } else if (point == U'\t') {
            piece = "\\t";
            width = 2;
        } else if (!point || controls(*point)) {
            // Each byte as it is, so that the name can be told exactly.
            for (std::size_t j = i; j < i + bytes; ++j) {
                const auto byte = static_cast<unsigned char>(text[j]);
                piece += "\\x";
                piece += DIGITS[byte >> 4];
                piece += DIGITS[byte & 0xF];
            }
            width = piece.size();
        } else {
            piece = text.substr(i, bytes);
        }
        if (characters + width > MAX_SHOWN) {
            escaped += "…";
            break;
        }
        escaped += piece;
        characters += width;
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

int playToTheEnd(std::unique_ptr<Console> console, CommandLineHost& host) {
    try {
        return runProgram(*console);
    } catch (const WorldTextError& error) {
        console->newLine();
        console.reset();
        host.report(std::string("bosco: the built-in world text is defective: ") + error.what());
    } catch (const std::exception& error) {
        console.reset();
        host.report(std::string("bosco: ") + error.what());
    }
    return 1;
}

} // namespace bosco
