#include "console/Console.hpp"

#include "KeyboardSupport.hpp"
#include "PosixSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include <unistd.h>

namespace bosco {
namespace {

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, count);
        }
        pclose(pipe);
    }
    return output;
}

bool hasFlag(const std::string& stty, const std::string& flag) {
    return std::regex_search(stty, std::regex("(^|\\s)" + flag + "(\\s|$)"));
}

struct WayOut {
    const char* name;
    const char* key; // sent through the keyboard, or else
    int signal;      // sent to the program
    int status;      // as the shell reports it
    int width = Console::WIDTH;
};

void PrintTo(const WayOut& c, std::ostream* os) {
    *os << c.name;
}

class TmuxFixture : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
        // The server, its socket and every game it starts live in the private
        // directory, and go with it. Its commands are run by /bin/sh, not by
        // the account's login shell, which may be nologin.
        private_.emplace("tmux");
        directory_ = private_->path();
        socket_ = (directory_ / "socket").string();
        std::ofstream(directory_ / "tmux.conf") << "set-option -g default-shell /bin/sh\n";
    }

    void TearDown() override {
        if (!socket_.empty()) {
            tmux("kill-server 2>/dev/null");
            private_.reset();
        }
    }

    std::string tmux(const std::string& arguments) {
        return run("tmux -f '" + (directory_ / "tmux.conf").string() + "' -S '" + socket_ + "' " +
                   arguments);
    }

    template <typename Condition> bool waitFor(Condition condition, int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void start(const std::string& command, int width) {
        tmux("new-session -d -s game -x " + std::to_string(width) + " -y 24 \"" + command + "\"");
    }
    // The command that runs the game and leaves its pid in the file "pid".
    std::string game() const {
        const auto script = directory_ / "game.sh";
        std::ofstream(script) << "echo $$ > '" << (directory_ / "pid").string()
                              << "'\nexec '" BOSCO_BINARY "'\n";
        return "sh " + script.string();
    }
    int gamePid() const { return std::stoi(readFile(directory_ / "pid")); }
    void keys(const std::string& arguments) { tmux("send-keys -t game " + arguments); }
    void type(const std::string& text) { keys("-l '" + text + "'"); }
    // Returns once the program's terminal has the new size: tmux rewraps its
    // screen at once but may tell the terminal a little later.
    void resize(int width) {
        tmux("resize-window -t game -x " + std::to_string(width) + " -y 24");
        auto device = tmux("display-message -p -t game '#{pane_tty}'");
        device.erase(device.find_last_not_of('\n') + 1);
        EXPECT_TRUE(waitFor([&] {
            return run("stty -F " + device + " size 2>/dev/null") ==
                   "24 " + std::to_string(width) + "\n";
        })) << "the terminal is not "
            << width << " columns wide";
    }

    // The settings of the pane's terminal, as the program in it has them.
    std::string paneSettings() {
        auto device = tmux("display-message -p -t game '#{pane_tty}'");
        device.erase(device.find_last_not_of('\n') + 1);
        return run("stty -F " + device + " -a 2>/dev/null");
    }
    bool keyboardIsRaw() {
        const auto settings = paneSettings();
        return hasFlag(settings, "-icanon") && hasFlag(settings, "-echo");
    }

    // The rows of the pane, without the blank ones below the last text.
    std::vector<std::string> rows() {
        return withoutBlankEnd(linesOf(tmux("capture-pane -p -t game 2>/dev/null")));
    }
    bool shows(const std::string& text) {
        const auto now = rows();
        return std::find(now.begin(), now.end(), text) != now.end();
    }
    bool endsWith(const std::vector<std::string>& last) {
        const auto now = rows();
        return now.size() >= last.size() &&
               std::equal(last.begin(), last.end(), now.end() - static_cast<long>(last.size()));
    }
    std::string screen() {
        std::string text;
        for (const auto& row : rows()) {
            text += row + "\n";
        }
        return text;
    }
    // The game started from an interactive shell, through the title to its
    // first command.
    void playFromAShell() { playFromAShell(game()); }
    void playFromAShell(const std::string& command) {
        start("env PS1='SHELL> ' HISTFILE=/dev/null bash --norc --noprofile -i", 80);
        ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
        type(command);
        keys("Enter");
        toTheFirstCommand();
    }
    // Through the two pauses of the title to the first command.
    void toTheFirstCommand() {
        ASSERT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); }, 10))
            << screen();
        keys("Space");
        ASSERT_TRUE(waitFor([&] { return shows("Un rumore ti riscuote."); })) << screen();
        keys("Space");
        ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    }

    std::string socket_;
    std::optional<PrivateDirectory> private_;
    std::filesystem::path directory_;
};

class TerminalThroughTmux : public TmuxFixture, public testing::WithParamInterface<WayOut> {};

TEST_P(TerminalThroughTmux, TheProgramEndsAndTheTerminalIsItselfAgain) {
    const auto& way = GetParam();
    const auto pid = directory_ / "pid";
    const auto status = directory_ / "status";
    const auto stty = directory_ / "stty";
    const auto script = directory_ / "run.sh";
    // The program keeps the pid of the shell that execs it; the status file
    // appears last, once the settings have been taken.
    std::ofstream(script) << "sh -c 'echo $$ > \"$1\"; exec \"$2\"' sh '" << pid.string()
                          << "' '" BOSCO_BINARY "'\n"
                          << "echo $? > '" << status.string() << ".tmp'\n"
                          << "stty -a > '" << stty.string() << "'\n"
                          << "mv '" << status.string() << ".tmp' '" << status.string() << "'\n";
    tmux("new-session -d -s game -x " + std::to_string(way.width) + " -y 24 'sh " +
         script.string() + "'");

    std::string screen;
    EXPECT_TRUE(waitFor([&] {
        screen = tmux("capture-pane -p -t game 2>/dev/null");
        return screen.find("Un attimo di pazienza...") != std::string::npos ||
               screen.find("BOSCO") != std::string::npos ||
               screen.find("troppo stretta") != std::string::npos;
    })) << screen;

    if (way.key == nullptr) {
        kill(std::stoi(readFile(pid)), way.signal);
    }
    // A key is sent again and again: one typed during a pause is dropped,
    // and only a read takes it.
    EXPECT_TRUE(waitFor([&] {
        if (way.key != nullptr) {
            tmux(std::string("send-keys -t game ") + way.key + " 2>/dev/null");
        }
        return std::filesystem::exists(status);
    })) << "the program is still running";

    EXPECT_EQ(readFile(status), std::to_string(way.status) + "\n");
    const auto settings = readFile(stty);
    for (const char* flag : {"icanon", "echo", "isig", "icrnl"}) {
        EXPECT_TRUE(hasFlag(settings, flag)) << flag << " is off:\n" << settings;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalThroughTmux,
                         testing::Values(WayOut{"CtrlC", "C-c", 0, KeyboardConsole::INTERRUPTED},
                                         WayOut{"CtrlD", "C-d", 0, 0},
                                         WayOut{"Sigterm", nullptr, SIGTERM, 128 + SIGTERM},
                                         WayOut{"Sighup", nullptr, SIGHUP, 128 + SIGHUP},
                                         WayOut{"CtrlCInANarrowWindow", "C-c", 0,
                                                KeyboardConsole::INTERRUPTED, 60},
                                         WayOut{"CtrlDInANarrowWindow", "C-d", 0, 0, 60}),
                         [](const auto& info) { return info.param.name; });

const char* const NARROW_LINE = "allargala ad almeno 80 colonne,";

TEST_F(TmuxFixture, ANarrowWindowIsNamedAndTheGameStartsOnceItIsWide) {
    start(game(), 60);
    ASSERT_TRUE(waitFor([&] { return shows(NARROW_LINE); })) << screen();
    EXPECT_FALSE(shows("- Premi <spazio> per continuare -"));
    resize(70); // still too narrow: the notice stays, and the game waits
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(shows(NARROW_LINE)) << screen();
    EXPECT_FALSE(shows("- Premi <spazio> per continuare -")) << screen();
    resize(80);
    EXPECT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); })) << screen();
}

TEST_F(TmuxFixture, InANarrowWindowAKeyPlaysAnywayAndAnswersNothingElse) {
    start(game(), 60);
    ASSERT_TRUE(waitFor([&] { return shows(NARROW_LINE); })) << screen();
    keys("Space");
    ASSERT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); })) << screen();
    // Had the space gone on to the title's pause, the story would go on by
    // itself at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(shows("Un rumore ti riscuote.")) << screen();
    keys("Space");
    EXPECT_TRUE(waitFor([&] { return shows("Un rumore ti riscuote."); })) << screen();
}

TEST_F(TmuxFixture, SuspendedFromAShellTheGameGoesOnWhereItStood) {
    if (std::system("command -v bash >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "bash is not installed";
    }
    playFromAShell();
    if (HasFatalFailure()) {
        return;
    }
    type("guarda");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();

    // The suspend key: the shell is back, with the terminal as it keeps it.
    keys("C-z");
    ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
    const auto stty = directory_ / "stty";
    type("stty -a > " + stty.string() + "; echo SETTINGS-TAKEN");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return shows("SETTINGS-TAKEN"); })) << screen();
    const auto settings = readFile(stty);
    for (const char* flag : {"icanon", "echo", "isig", "icrnl"}) {
        EXPECT_TRUE(hasFlag(settings, flag)) << flag << " is off:\n" << settings;
    }

    // Brought back, the game shows its prompt and the entry on a line of
    // their own and takes the keyboard again.
    type("fg");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    const auto now = rows();
    const auto resumedAt = std::find(now.rbegin(), now.rend(), "SHELL> fg");
    EXPECT_TRUE(resumedAt != now.rend() && resumedAt != now.rbegin()) << screen();
    type(" la pala");
    keys("BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    keys("Enter");
    ASSERT_TRUE(waitFor([&] {
        const auto now = rows();
        return now.size() >= 2 && now.back() == "Cosa devo fare ?" &&
               std::find(now.begin(), now.end(), "Cosa devo fare ? guarda") != now.end();
    })) << screen();

    // A stop sent from outside does the same.
    kill(gamePid(), SIGTSTP);
    ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
    type("fg");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    type("nord");
    keys("Enter");
    EXPECT_TRUE(waitFor([&] { return shows("Sei ad un bivio."); })) << screen();
}

TEST_F(TmuxFixture, AResizeDuringPlayBreaksNothing) {
    start(game(), 80);
    ASSERT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); }, 10))
        << screen();
    // While the game waits at a pause prompt.
    resize(40);
    resize(80);
    toTheFirstCommand();

    // The whole entry and what stands above it: a rewrite from the wrong row
    // leaves rows of the old entry above the new one.
    const auto entryRows = [](const std::string& entry, int width) {
        std::vector<std::string> expected = {"Sei in un bosco sconosciuto.", "", ""};
        for (const auto& row : rowsAt(SHOWN + entry, width)) {
            expected.push_back(row);
        }
        return expected;
    };
    std::string typed;
    for (int i = 0; i < 90; ++i) {
        typed += static_cast<char>('a' + i % 26);
    }
    type(typed);
    ASSERT_TRUE(waitFor([&] { return endsWith(entryRows(typed, 80)); })) << screen();
    resize(33);
    keys("BSpace BSpace BSpace");
    typed.resize(87);
    ASSERT_TRUE(waitFor([&] { return endsWith(entryRows(typed, 33)); })) << screen();
    resize(57);
    type("XY");
    keys("BSpace");
    ASSERT_TRUE(waitFor([&] { return endsWith(entryRows(typed + "X", 57)); })) << screen();
    resize(80);
    keys("Escape");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    type("nord");
    keys("Enter");
    EXPECT_TRUE(waitFor([&] { return shows("Sei ad un bivio."); })) << screen();
}

TEST_F(TmuxFixture, StoppedAndResumedFromOutsideTheLineStaysWhereItWas) {
    start(game(), 80);
    toTheFirstCommand();
    type("guarda");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    const auto before = rows();
    kill(gamePid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(gamePid(), SIGCONT);
    // Typed once the game has seen to the resume: the line was written again
    // over itself, and the entry goes on where it stood.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    type(" la pala");
    auto expected = before;
    expected.back() += " la pala";
    EXPECT_TRUE(waitFor([&] { return rows() == expected; })) << screen();
}

TEST_F(TmuxFixture, StoppedByKillAndBroughtBackTheGameHasItsOwnKeyboardAgain) {
    if (std::system("command -v bash >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "bash is not installed";
    }
    playFromAShell();
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(keyboardIsRaw()) << paneSettings();
    type("guarda");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();

    // A stop nobody can catch: the shell takes the terminal back with its
    // own settings, and only the resume tells the game.
    kill(gamePid(), SIGSTOP);
    ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
    type("fg");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    EXPECT_TRUE(waitFor([&] { return keyboardIsRaw(); })) << paneSettings();
    type(" la pala");
    keys("BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    keys("Escape");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    type("nord");
    keys("Enter");
    EXPECT_TRUE(waitFor([&] { return shows("Sei ad un bivio."); })) << screen();
}

// Started by a script, whose shell has no job control and ignores the suspend
// signal: nobody could bring a stopped game back, so the suspend key leaves
// it playing.
TEST_F(TmuxFixture, WithTheSuspendSignalIgnoredTheSuspendKeyStopsNothing) {
    if (std::system("command -v bash >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "bash is not installed";
    }
    std::ofstream(directory_ / "run.sh") << "trap '' TSTP\nexec '" BOSCO_BINARY "'\n";
    playFromAShell("sh " + (directory_ / "run.sh").string());
    if (HasFatalFailure()) {
        return;
    }
    keys("C-z");
    type("nord");
    keys("Enter");
    EXPECT_TRUE(waitFor([&] { return shows("Sei ad un bivio."); })) << screen();
}

// On a terminal that takes no escape sequences the game plays as through a
// pipe while the terminal echoes what is typed: each typed line shows once,
// and the screen reads as the pipe's transcript of the same keys does.
TEST_F(TmuxFixture, OnADumbTerminalEachTypedLineShowsOnce) {
    std::ofstream(directory_ / "dumb.sh") << "TERM=dumb exec '" BOSCO_BINARY "'\n";
    start("sh " + (directory_ / "dumb.sh").string(), 80);
    for (const char* key : {"- Premi <spazio> per continuare -", "Un rumore ti riscuote."}) {
        ASSERT_TRUE(waitFor([&] { return shows(key); }, 10)) << screen();
        keys("Space Enter");
    }
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    type("guarda");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] {
        return shows("Cosa devo fare ? guarda") && endsWith({"Cosa devo fare ?"});
    })) << screen();

    std::vector<std::string> transcript;
    for (auto line : linesOf(run("printf ' \\n \\nguarda\\n' | '" BOSCO_BINARY "'"))) {
        line.erase(line.find_last_not_of(' ') + 1);
        transcript.push_back(line);
    }
    transcript = withoutBlankEnd(transcript);
    const auto shown = rows();
    ASSERT_LE(shown.size(), transcript.size()) << screen();
    EXPECT_EQ(shown, std::vector<std::string>(transcript.end() - static_cast<long>(shown.size()),
                                              transcript.end()));
}

// ---- A signal at the prompt ------------------------------------------------

struct PromptSignal {
    const char* name;
    int signal;
    bool ignoredAtStart = false; // by the shell that starts the game
    bool savedBefore = false;    // a save made and done first
};

void PrintTo(const PromptSignal& c, std::ostream* os) {
    *os << c.name;
}

class SignalAtThePrompt : public TmuxFixture, public testing::WithParamInterface<PromptSignal> {};

// Sent while an entry is being typed: the game ends with that very signal,
// and the terminal's settings afterwards are exactly those before; a signal
// the shell ignored leaves the game playing.
TEST_P(SignalAtThePrompt, EndsTheGameWithThatSignalAndTheTerminalAsItWas) {
    const auto& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer catches these first, to report the crash, and
    // the game leaves a handler it finds in place.
    if (c.signal == SIGSEGV || c.signal == SIGBUS || c.signal == SIGFPE) {
        GTEST_SKIP() << "the address sanitizer's own handler takes this signal";
    }
#endif
    const auto file = [&](const char* name) {
        auto quoted = (directory_ / name).string();
        quoted.insert(0, 1, '\'');
        return quoted += '\'';
    };
    // The status file appears last, once the settings have been taken.
    std::ofstream(directory_ / "run.sh")
        << "stty -a > " << file("before") << "\n"
        << "ulimit -c 0\n"
        << (c.ignoredAtStart ? "trap '' " + std::to_string(c.signal) + "\n" : "")
        << "sh -c 'echo $$ > \"$1\"; exec \"$2\"' sh " << file("pid") << " '" BOSCO_BINARY "'\n"
        << "echo $? > " << file("status.tmp") << "\n"
        << "stty -a > " << file("after") << "\n"
        << "mv " << file("status.tmp") << " " << file("status") << "\n";
    start("sh " + (directory_ / "run.sh").string(), 80);
    toTheFirstCommand();
    if (c.savedBefore) {
        type("salva");
        keys("Enter");
        ASSERT_TRUE(waitFor([&] {
            return shows("Cosa devo fare ? salva") && endsWith({"Cosa devo fare ?"});
        })) << screen();
    }
    type("guarda");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();

    kill(gamePid(), c.signal);
    if (c.ignoredAtStart) {
        keys("Enter");
        EXPECT_TRUE(waitFor([&] { return shows("Sei in un bosco sconosciuto."); })) << screen();
        type("fine");
        keys("Enter");
        type("s");
        keys("Enter");
    }
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(directory_ / "status"); }))
        << "the game is still running:\n"
        << screen();
    EXPECT_EQ(readFile(directory_ / "status"),
              std::to_string(c.ignoredAtStart ? 0 : 128 + c.signal) + "\n");
    EXPECT_EQ(readFile(directory_ / "after"), readFile(directory_ / "before"));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        names.insert(entry.path().filename().string());
    }
    std::set<std::string> expected{"after",  "before", "pid",      "run.sh",
                                   "socket", "status", "tmux.conf"};
    if (c.savedBefore) {
        expected.insert("VARNO.SIT");
    }
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalAtThePrompt,
    testing::Values(
        PromptSignal{"Hup", SIGHUP}, PromptSignal{"Int", SIGINT}, PromptSignal{"Quit", SIGQUIT},
        PromptSignal{"Term", SIGTERM}, PromptSignal{"Pipe", SIGPIPE}, PromptSignal{"Alrm", SIGALRM},
        PromptSignal{"Usr1", SIGUSR1}, PromptSignal{"Usr2", SIGUSR2}, PromptSignal{"Xcpu", SIGXCPU},
        PromptSignal{"Xfsz", SIGXFSZ}, PromptSignal{"Vtalrm", SIGVTALRM},
        PromptSignal{"Prof", SIGPROF}, PromptSignal{"Sys", SIGSYS}, PromptSignal{"Trap", SIGTRAP},
        PromptSignal{"Segv", SIGSEGV}, PromptSignal{"Bus", SIGBUS}, PromptSignal{"Fpe", SIGFPE},
        PromptSignal{"Ill", SIGILL}, PromptSignal{"Abrt", SIGABRT},
        // A save takes the file-size limit's signal for itself while it writes,
        // and gives it back.
        PromptSignal{"XfszAfterASave", SIGXFSZ, false, true},
        PromptSignal{"HupIgnoredAtTheStart", SIGHUP, true},
        PromptSignal{"IntIgnoredAtTheStart", SIGINT, true}),
    [](const auto& info) { return info.param.name; });

std::vector<PromptSignal> lessCommonPromptSignals() {
    std::vector<PromptSignal> cases;
    for (const auto& [name, signal] : lessCommonEndingSignals()) {
        cases.push_back({name, signal});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LessCommonSignals, SignalAtThePrompt,
                         testing::ValuesIn(lessCommonPromptSignals()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace bosco
