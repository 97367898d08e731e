#include "model/SavedGame.hpp"
#include "platform/posix/EndingSignals.hpp"
#include "platform/posix/FileSync.hpp"
#include "platform/posix/TerminalConsole.hpp"
#include "support/ScriptedConsole.hpp"

#include "PosixSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace bosco {
namespace {

// Whether `signal`, left at its default, ends a process: one of its own is
// sent it. One that stops it (or, in an orphaned process group, is dropped)
// or that it ignores does not.
bool endsAProcessByDefault(int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        ::sigaction(signal, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::raise(signal);
        ::_exit(0);
    }
    if (child < 0) {
        ADD_FAILURE() << "no process to send the signal to: " << std::strerror(errno);
        return false;
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// The signals the program undoes its work for are those that would end it:
// one whose default is to be ignored, as the window's change and the status
// key's SIGINFO are, or to stop the process, never ends the game. The C
// library's own, between the classic ones and SIGRTMIN, are left out, as are
// the two no one can catch.
TEST(EndingSignals, AreThoseThatEndAProcessByDefault) {
    std::vector<int> signals;
    for (int signal = 1; signal < 32; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            signals.push_back(signal);
        }
    }
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
#endif
    for (const int signal : signals) {
        EXPECT_EQ(ending::isEnding(signal), endsAProcessByDefault(signal))
            << "signal " << signal << " (" << strsignal(signal) << ")";
    }
}

// A signal sent while a save stands in its fsync, in a game of its own: a
// signal that ends the program must end it with that very signal, with the
// temporary file gone, the old save as it was and, on a terminal, the
// terminal's own settings back. One that is ignored lets the save go on.
struct SignalCase {
    const char* name;
    int signal;
    bool ignoredAtStart = false; // as under nohup, or trap '' INT
    bool endsTheGame = true;
    // By a handler of the program's own, as a fuzzer's timer: it stays.
    bool handledAtStart = false;
    // Sent during the directory's sync, the new save in place already: it
    // stays, and the old one beside it goes.
    bool atTheDirectorysSync = false;
};

extern "C" void noteTheSignal(int) {}

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

// The stand-in for fsync tells the test that the save has come this far and
// waits for its word to go on.
int heldNote = -1;
int goOn = -1;
bool holdTheDirectorysSync = false;

int holdTheSync(int fd) {
    // The new text's sync, or the directory's after it.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) != holdTheDirectorysSync) {
        return ::fsync(fd);
    }
    char byte = 'h';
    if (::write(heldNote, &byte, 1) != 1 || ::read(goOn, &byte, 1) != 1) {
        return -1;
    }
    return ::fsync(fd);
}

bool sameSettings(const termios& one, const termios& other) {
    return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag &&
           one.c_cflag == other.c_cflag && one.c_lflag == other.c_lflag &&
           std::memcmp(one.c_cc, other.c_cc, sizeof one.c_cc) == 0;
}

class SignalDuringASave : public SaveDirectoryTest,
                          public testing::WithParamInterface<std::tuple<SignalCase, bool>> {
protected:
    void SetUp() override { writeSave(FIRST_TURN_SAVE); }

    // The game's process saves, on the terminal when there is one; its
    // status once the signal has been sent and the save let go on.
    int saveAndSignal(const SignalCase& c, const PseudoTerminal* terminal) {
        int held[2];
        int go[2];
        EXPECT_EQ(::pipe(held), 0);
        EXPECT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        if (child < 0) {
            // A kill of pid -1 would reach every process the suite may signal.
            ADD_FAILURE() << "no process for the game: " << std::strerror(errno);
            return -1;
        }
        if (child == 0) {
            // A crash signal leaves no core behind in the private directory.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // The game starts with the signal as the case has it, whatever
            // the tests before left.
            std::signal(c.signal, c.ignoredAtStart   ? SIG_IGN
                                  : c.handledAtStart ? noteTheSignal
                                                     : SIG_DFL);
            heldNote = held[1];
            goOn = go[0];
            holdTheDirectorysSync = c.atTheDirectorysSync;
            syncFile = holdTheSync;
            if (terminal != nullptr && !terminal->becomeStandardStreams()) {
                ::_exit(100);
            }
            std::unique_ptr<Console> console;
            if (terminal != nullptr) {
                console = std::make_unique<TerminalConsole>();
            } else {
                console = std::make_unique<ScriptedConsole>();
            }
            Game game(*console, shippedWorld());
            game.state.currentRoom = 9;
            saveGame(game);
            console.reset();
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(go[0]);
        pollfd wait{held[0], POLLIN, 0};
        char byte;
        const bool reached = ::poll(&wait, 1, 10000) == 1 && ::read(held[0], &byte, 1) == 1;
        EXPECT_TRUE(reached) << "the save never came to its fsync";
        if (reached && terminal != nullptr) {
            EXPECT_EQ(terminal->settings().c_lflag & ICANON, 0u)
                << "the game's terminal is not raw";
        }
        ::kill(child, reached ? c.signal : SIGKILL);
        // Had the signal ended nothing, the save goes on.
        writeToPipe(go[1], "g");
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(held[0]);
        ::close(go[1]);
        return status;
    }
};

TEST_P(SignalDuringASave, EndsTheGameWithThatSignalAndLeavesNothingBehind) {
    const auto& [c, onATerminal] = GetParam();
    std::unique_ptr<PseudoTerminal> terminal;
    termios before{};
    if (onATerminal) {
        terminal = std::make_unique<PseudoTerminal>();
        if (!terminal->opened()) {
            GTEST_SKIP() << "no pseudo-terminal to be had: " << std::strerror(errno);
        }
        before = terminal->settings();
    }
    const int status = saveAndSignal(c, terminal.get());
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 9;
    if (c.endsTheGame) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
        EXPECT_EQ(readSave(),
                  c.atTheDirectorysSync ? formatSavedGame(game.state) : FIRST_TURN_SAVE);
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(readSave(), formatSavedGame(game.state));
    }
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
    if (terminal) {
        EXPECT_TRUE(sameSettings(terminal->settings(), before))
            << "the terminal did not get its own settings back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalDuringASave,
    testing::Combine(testing::Values(SignalCase{"Hup", SIGHUP}, SignalCase{"Int", SIGINT},
                                     SignalCase{"Quit", SIGQUIT}, SignalCase{"Term", SIGTERM},
                                     SignalCase{"Pipe", SIGPIPE}, SignalCase{"Alrm", SIGALRM},
                                     SignalCase{"Usr1", SIGUSR1}, SignalCase{"Usr2", SIGUSR2},
                                     SignalCase{"Xcpu", SIGXCPU}, SignalCase{"Vtalrm", SIGVTALRM},
                                     SignalCase{"Prof", SIGPROF}, SignalCase{"Sys", SIGSYS},
                                     SignalCase{"Trap", SIGTRAP}, SignalCase{"Segv", SIGSEGV},
                                     SignalCase{"Bus", SIGBUS}, SignalCase{"Fpe", SIGFPE},
                                     SignalCase{"Ill", SIGILL}, SignalCase{"Abrt", SIGABRT},
                                     // A save takes the file-size limit's signal for
                                     // a failed write, and goes on.
                                     SignalCase{"XfszDuringTheSave", SIGXFSZ, false, false},
                                     SignalCase{"HupIgnoredAtTheStart", SIGHUP, true, false},
                                     SignalCase{"IntIgnoredAtTheStart", SIGINT, true, false},
                                     SignalCase{"AlrmHandledAtTheStart", SIGALRM, false, false,
                                                true}),
                     testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "OnATerminal" : "ThroughAPipe");
    });

INSTANTIATE_TEST_SUITE_P(
    DuringTheDirectorysSync, SignalDuringASave,
    testing::Combine(testing::Values(SignalCase{"Hup", SIGHUP, false, true, false, true},
                                     SignalCase{"Term", SIGTERM, false, true, false, true},
                                     SignalCase{"Int", SIGINT, false, true, false, true}),
                     testing::Values(false)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "ThroughAPipe"; });

// SIGKILL leaves no handler the time to undo anything: whatever the save had
// come to, what it left beside VARNO.SIT goes with the next save.
TEST_F(SignalDuringASave, AKilledSaveLeavesNothingTheNextSaveDoesNotRemove) {
    for (const bool atTheDirectorysSync : {false, true}) {
        const SignalCase c{"Kill", SIGKILL, false, true, false, atTheDirectorysSync};
        const int status = saveAndSignal(c, nullptr);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 7;
        saveGame(game);
        EXPECT_EQ(console.output(), "");
        EXPECT_EQ(readSave(), formatSavedGame(game.state));
        EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"})
            << (atTheDirectorysSync ? "killed at the directory's sync" : "killed at the file's");
    }
}

std::vector<std::tuple<SignalCase, bool>> lessCommonSignalCases() {
    std::vector<std::tuple<SignalCase, bool>> cases;
    for (const auto& [name, signal] : lessCommonEndingSignals()) {
        for (const bool onATerminal : {false, true}) {
            cases.emplace_back(SignalCase{name, signal}, onATerminal);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LessCommonSignals, SignalDuringASave,
                         testing::ValuesIn(lessCommonSignalCases()), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OnATerminal" : "ThroughAPipe");
                         });

} // namespace
} // namespace bosco
