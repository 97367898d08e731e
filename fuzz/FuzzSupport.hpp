#pragma once

#include "console/Console.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace bosco::fuzz {

// Stops the run with a message libFuzzer keeps beside the crashing input.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "bosco fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// The routines read and write VARNO.SIT in the current directory: every
// fuzzing process plays in a fresh directory of its own, on a RAM disk when
// there is one, so the save's fsync costs nothing. Only the input itself
// runs there (see PrivateDirectory): libFuzzer's corpus and dictionary paths
// keep meaning what they meant where it was started, and so does the name by
// which -fork and -jobs start it again. A finding is written while the input
// still runs, so its path is made absolute here, and by default it goes
// where the fuzzer was started. The directory goes when the process ends
// normally.
class PrivateDirectory {
public:
    static void create(int* argc, char*** argv) {
        static std::vector<std::string> arguments;
        static std::vector<char*> pointers;
        static std::string directory;

        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) == nullptr) {
            fail("no current directory");
        }
        const std::string started = cwd.data();
        bool artifactPrefix = false;
        for (int i = 0; i < *argc; ++i) {
            std::string argument = (*argv)[i];
            for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
                if (i > 0 && argument.starts_with(flag)) {
                    artifactPrefix = artifactPrefix || flag == "-artifact_prefix=";
                    if (argument.size() > flag.size() && argument[flag.size()] != '/') {
                        argument.insert(flag.size(), started + "/");
                    }
                }
            }
            arguments.push_back(argument);
        }
        if (!artifactPrefix) {
            arguments.push_back("-artifact_prefix=" + started + "/");
        }
        for (auto& argument : arguments) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
        *argc = static_cast<int>(arguments.size());
        *argv = pointers.data();

        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
            base = tmp;
        }
        directory = std::string(base) + "/bosco-fuzz-XXXXXX";
        if (mkdtemp(directory.data()) == nullptr) {
            fail("no private directory under " + std::string(base));
        }
        startedFd() = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        privateFd() = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (startedFd() < 0 || privateFd() < 0) {
            fail("cannot open the directories");
        }
        std::atexit([] {
            unlink((directory + "/VARNO.SIT").c_str());
            rmdir(directory.c_str());
        });
    }

    PrivateDirectory() { enter(privateFd()); }
    ~PrivateDirectory() { enter(startedFd()); }
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

private:
    static int& startedFd() {
        static int fd = -1;
        return fd;
    }
    static int& privateFd() {
        static int fd = -1;
        return fd;
    }
    static void enter(int fd) {
        if (fd < 0 || fchdir(fd) != 0) {
            fail("cannot change directory");
        }
    }
};

inline std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return lines;
        }
        text.remove_prefix(end + 1);
    }
}

// Every screen line within 80 characters, counted as the console counts them.
inline void checkWidth(std::string_view output) {
    for (const auto line : splitLines(output)) {
        if (characterCount(line) > static_cast<std::size_t>(Console::WIDTH)) {
            fail("a line of " + std::to_string(characterCount(line)) +
                 " characters: " + std::string(line));
        }
    }
}

} // namespace bosco::fuzz
