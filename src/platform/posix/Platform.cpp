#include "platform/Platform.hpp"

#include "platform/posix/Descriptors.hpp"
#include "platform/posix/PipeConsole.hpp"
#include "platform/posix/TerminalConsole.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

// The terminal console when stdin and stdout are both terminals, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
}

void reportFailure(std::string_view line) {
    std::string text(line);
    text += '\n';
    writeAll(STDERR_FILENO, text);
}

bool printForUser(std::string_view text) {
    return writeAll(STDOUT_FILENO, text);
}

std::string playIn(const std::string& directory) {
    if (::chdir(directory.c_str()) != 0) {
        return "non posso giocare in " + directory + ": " + reasonFor(errno);
    }
    return "";
}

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

} // namespace bosco
