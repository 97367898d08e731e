#pragma once

#include "console/Console.hpp"

#include <cstdio>
#include <cstdlib>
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
// fuzzing process works in a fresh directory of its own, on a RAM disk when
// there is one, so the save's fsync costs nothing. The directory goes when
// the process ends normally.
//
// libFuzzer reads and writes its corpus, dictionary and findings by the
// paths it was given, after this change of directory: the relative ones are
// made absolute first, and the findings go where the fuzzer was started
// unless told otherwise.
inline void enterPrivateDirectory(int* argc, char*** argv) {
    static std::string started;
    static std::string directory;
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;

    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
        fail("no current directory");
    }
    started = cwd.data();
    auto absolute = [](std::string_view path) {
        return path.empty() || path.front() == '/' ? std::string(path)
                                                   : started + "/" + std::string(path);
    };
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i == 0) {
            arguments.push_back(argument);
            continue;
        }
        if (argument.front() != '-') {
            arguments.push_back(absolute(argument));
            continue;
        }
        const auto equals = argument.find('=');
        const auto flag = argument.substr(0, equals);
        artifactPrefix = artifactPrefix || flag == "-artifact_prefix";
        for (const char* pathFlag : {"-artifact_prefix", "-exact_artifact_path", "-dict",
                                     "-merge_control_file", "-features_dir"}) {
            if (equals != std::string::npos && flag == pathFlag) {
                argument = flag + "=" + absolute(argument.substr(equals + 1));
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
    if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) {
        fail("no private directory under " + std::string(base));
    }
    std::atexit([] {
        unlink((directory + "/VARNO.SIT").c_str());
        rmdir(directory.c_str());
    });
}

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
