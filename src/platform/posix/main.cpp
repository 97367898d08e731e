#include "platform/posix/Descriptors.hpp"
#include "platform/posix/PathWalk.hpp"
#include "platform/posix/TerminalConsole.hpp"
#include "platform/terminal/CommandLine.hpp"
#include "platform/terminal/PipeConsole.hpp"
#include "platform/terminal/Reasons.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The terminal edition's front door: the command line, the folder the game
// plays in, and the program's starts until it ends.
namespace bosco {

namespace {

// A path of the environment, where the rules for these folders take only
// an absolute one.
std::string absolutePath(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : "";
}

// Makes `directory` the one the game plays in, where its save goes: an
// empty text when done, else why it could not be. The folder is reached as
// the save is, without the links of other users.
std::string playIn(const std::string& directory) {
    const auto folder = walkToDirectory(directory);
    if (!folder.valid() || ::fchdir(folder.get()) != 0) {
        return reasonFor(errno);
    }
    return "";
}

// A path the system could never open whole, found before any folder of it is
// made.
bool tooLong(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return true;
    }
    for (std::size_t begin = 0; begin < path.size();) {
        auto end = path.find('/', begin);
        end = end == std::string::npos ? path.size() : end;
        if (end - begin > NAME_MAX) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// The same for the player's own folder of this game's data, made (for the
// player alone) when it is missing. One that is there must be the player's,
// and writable by no one else: whoever could write in it could choose what
// the game reads as its save and which file its save replaces.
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
    const auto cannot = [&](int error) {
        return "non posso usare la cartella dei dati " + shown(directory) + ": " + reasonFor(error);
    };
    if (tooLong(directory)) {
        return cannot(ENAMETOOLONG);
    }
    const auto folder = walkToDirectory(directory, true);
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0) {
        return cannot(errno);
    }
    if (info.st_uid != ::geteuid()) {
        return "la cartella dei dati " + shown(directory) + " non è tua";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "la cartella dei dati " + shown(directory) + " è scrivibile da altri";
    }
    if (::fchdir(folder.get()) != 0) {
        return cannot(errno);
    }
    return "";
}

// Descriptors 0 to 2 are the standard streams whatever is opened later: one
// that was closed at the start gets /dev/null, read-only, so that a file the
// game opens never takes its place, and a write to it fails as it would
// have failed on the closed one. The system gives the lowest free number.
void holdStandardStreams() {
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd > STDERR_FILENO) {
            ::close(fd);
        }
        if (fd < 0 || fd > STDERR_FILENO) {
            return;
        }
    }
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

// The terminal console when stdin and stdout are both terminals that take
// escape sequences, the pipe console otherwise: a terminal whose TERM is
// unset or "dumb" (an editor's shell, a serial line) gets the plain lines of
// a pipe, with the terminal's own echo of what is typed.
bool takesEscapes() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<Console> openConsole() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && takesEscapes()) {
        return std::make_unique<TerminalConsole>();
    }
    return std::make_unique<PipeConsole>();
}

} // namespace

} // namespace bosco

int main(int argc, char** argv) {
    using namespace bosco;
    holdStandardStreams();
    PosixHost host;
    if (const auto status = followCommandLine({argv + 1, argv + argc}, host)) {
        return *status;
    }
    return playToTheEnd(openConsole(), host);
}
