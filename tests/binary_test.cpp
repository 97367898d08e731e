#include "console/ScriptedConsole.hpp"
#include "interpreter/TurnLoop.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    std::string output;
    int status = -1;
};

// The real game, driven through a pipe as a tester would drive it.
Run runBinary(const std::string& inputFile) {
    const std::string command = std::string(BOSCO_BINARY) + " <" + inputFile + " 2>&1";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        run.output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Binary, WithNoInputItEndsAtTheFirstPausePrompt) {
    const auto run = runBinary("/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("\nUn attimo di pazienza...\n\n\n\n")) << run.output;
    EXPECT_EQ(run.output.find("Errore:"), std::string::npos);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_TRUE(run.output.ends_with("- Premi <spazio> per continuare -\n")) << run.output;
}

TEST(Binary, APipedGameReadsLikeTheScreen) {
    const bosco::PrivateDirectory directory("binary");
    bosco::writeFile("input", " \r\n \nnord\r\nprendi il messaggio\nfine\ns\n");
    const auto run = runBinary("input");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_NE(run.output.find("\nSei ad un bivio.\nVedo un messaggio accartocciato.\n\n\n"
                              "Cosa devo fare ? prendi il messaggio\n\nFatto.\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.output.ends_with("Vuoi smettere di giocare ? s\n\n")) << run.output;
}

// The real game on two pipes, played by a script that answers each prompt
// only once it has seen it, as a program driving the game would. A prompt
// left in the game's buffer while it waits for the answer would keep both
// waiting, so every wait of the script has a deadline.
class Dialogue {
public:
    Dialogue() {
        int toGame[2];
        int fromGame[2];
        if (::pipe(toGame) != 0 || ::pipe(fromGame) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toGame[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromGame[1], STDOUT_FILENO);
        for (const int end : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) {
            posix_spawn_file_actions_addclose(&actions, end);
        }
        char* const argv[] = {const_cast<char*>(BOSCO_BINARY), nullptr};
        if (posix_spawn(&game_, BOSCO_BINARY, &actions, nullptr, argv, environ) != 0) {
            game_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(toGame[0]);
        ::close(fromGame[1]);
        in_ = toGame[1];
        out_ = fromGame[0];
        // A game that has gone makes a write fail, rather than end the tests.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previousPipeAction_);
    }
    ~Dialogue() {
        if (game_ > 0) {
            ::kill(game_, SIGKILL);
            ::waitpid(game_, nullptr, 0);
        }
        for (const int fd : {in_, out_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        sigaction(SIGPIPE, &previousPipeAction_, nullptr);
    }
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    bool started() const { return game_ > 0; }

    // Reads what the game writes until `text` has come after what was seen
    // before; false when the deadline passes first, or the game's output ends.
    bool sees(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        for (;;) {
            if (const auto found = output_.find(text, seen_); found != std::string::npos) {
                seen_ = found + text.size();
                return true;
            }
            if (!readUntil(deadline)) {
                return false;
            }
        }
    }

    void answer(std::string_view line) {
        const std::string bytes = std::string(line) + "\n";
        EXPECT_EQ(::write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The exit status once the game's output has ended; -1 when it has not
    // ended by the deadline.
    int exitStatus() {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (readUntil(deadline)) {
        }
        if (!ended_) {
            return -1;
        }
        int status = 0;
        ::waitpid(game_, &status, 0);
        game_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& output() const { return output_; }

private:
    static constexpr std::chrono::seconds PATIENCE{5};

    // Some more output; false at the deadline or at its end.
    bool readUntil(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (ended_ || left.count() <= 0) {
            return false;
        }
        pollfd ready{out_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            return true;
        }
        if (polled <= 0) {
            return false;
        }
        char buffer[4096];
        const auto got = ::read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t game_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
    std::size_t seen_ = 0;
    bool ended_ = false;
    struct sigaction previousPipeAction_ {};
};

TEST(Binary, AScriptThatAnswersWhatItSeesGetsEveryPromptBeforeTheGameWaits) {
    const bosco::PrivateDirectory directory("dialogue");
    Dialogue game;
    ASSERT_TRUE(game.started());
    const struct {
        const char* prompt;
        const char* answer;
    } steps[] = {
        {"- Premi <spazio> per continuare -", " "},
        {"- Premi <spazio> per continuare -", " "},
        {"Cosa devo fare ? ", "nord"},
        {"Cosa devo fare ? ", "prendi il messaggio"},
        {"Cosa devo fare ? ", "fine"},
        {"Vuoi smettere di giocare ? ", "s"},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(game.sees(step.prompt))
            << "no \"" << step.prompt << "\" before the game waited; so far:\n"
            << game.output();
        game.answer(step.answer);
    }
    EXPECT_EQ(game.exitStatus(), 0) << game.output();
    EXPECT_NE(game.output().find("Cosa devo fare ? prendi il messaggio\n\nFatto.\n"),
              std::string::npos)
        << game.output();
}

// The input runs out at each kind of prompt: the program ends right there,
// the prompt's line ended, with status 0, in the real binary through a pipe
// and in the game itself.
TEST(EndOfInput, EndsTheProgramAtEveryKindOfPrompt) {
    const std::vector<std::string> toTheChalice = {" ",
                                                   " ",
                                                   "n",
                                                   "e",
                                                   "e",
                                                   "s",
                                                   "prendi il calice",
                                                   "n",
                                                   "o",
                                                   "o",
                                                   "o",
                                                   "n",
                                                   "n",
                                                   "o",
                                                   "n",
                                                   "prendi i frutti",
                                                   "rompi i frutti",
                                                   "riempi il calice",
                                                   "bevi il calice"};
    const struct {
        const char* prompt;
        std::vector<std::string> input;
        const char* ending;
    } cases[] = {
        {"the title's pause", {}, ".\n\n\n- Premi <spazio> per continuare -\n"},
        {"the introduction's pause",
         {" "},
         "E in fretta.\n\n\n- Premi <spazio> per continuare -\n"},
        {"the command prompt", {" ", " "}, "Sei in un bosco sconosciuto.\n\n\nCosa devo fare ? \n"},
        {"quitting", {" ", " ", "fine"}, "Cosa devo fare ? fine\n\nVuoi smettere di giocare ? \n"},
        {"quitting asked again",
         {" ", " ", "fine", "forse"},
         "Vuoi smettere di giocare ? forse\nVuoi smettere di giocare ? \n"},
        {"the death's pause",
         {" ", " ", "muori"},
         "Aaaaarghhh...\n\n- Premi <spazio> per continuare -\n"},
        {"playing again", {" ", " ", "muori", " "}, "\n\nVuoi giocare ancora ? \n"},
        {"the child's game",
         {" ", " ", "n", "n", "parla col bambino"},
         "\n\n-Vuoi giocare con me ? \n"},
        {"dying again", toTheChalice, "\n\nVuoi morire ancora ? \n"},
    };
    const bosco::PrivateDirectory directory("end-of-input");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        bosco::ScriptedConsole console(c.input);
        EXPECT_EQ(bosco::runProgram(console), 0);
        EXPECT_TRUE(console.output().ends_with(c.ending)) << console.output();

        std::string input;
        for (const auto& line : c.input) {
            input += line + "\n";
        }
        bosco::writeFile("input", input);
        const auto run = runBinary("input");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    }
}

} // namespace
