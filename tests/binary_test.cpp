#include "interpreter/TurnLoop.hpp"
#include "support/ScriptedConsole.hpp"

#include "PosixSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The status stays -1 when no process could be started or it did not exit normally.
struct Run {
    std::string output;
    int status = -1;
};

// The real game, driven through a pipe as a tester would drive it.
Run runBinary(const std::string& inputFile) {
    // The shell reads this text, so inputFile must be a plain name without blanks or special
    // characters. Errors join the output, in the one pipe that popen offers.
    const std::string command = std::string(BOSCO_BINARY) + " <" + inputFile + " 2>&1";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    // Everything is read before pclose: a game with more to say than the pipe holds would
    // otherwise meet a closed pipe. A count of 0 means the end.
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        run.output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Binary, WithNoInputItEndsAtTheFirstPausePrompt) {
    // /dev/null is at its end from the first read, so the title's pause is the only prompt the
    // game can reach.
    const auto run = runBinary("/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("\nUn attimo di pazienza...\n\n\n\n")) << run.output;
    EXPECT_EQ(run.output.find("Errore:"), std::string::npos);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    // The line end after the prompt matters: no answer was typed, yet the output must not stop in
    // the middle of a line.
    EXPECT_TRUE(run.output.ends_with("- Premi <spazio> per continuare -\n")) << run.output;
}

TEST(Binary, APipedGameReadsLikeTheScreen) {
    const bosco::PrivateDirectory directory("binary");
    // The line ends are mixed on purpose: the first pause and "nord" end in "\r\n", the others in
    // "\n", and both kinds must be understood.
    bosco::writeFile("input", " \r\n \nnord\r\nprendi il messaggio\nfine\ns\n");
    const auto run = runBinary("input");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    // The typed command appears after its prompt although no terminal echoes it, so the text reads
    // as it would on a screen.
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
    // If the pipes cannot be made, game_ stays -1 and started() is false, which a test must check
    // before it talks to the game.
    Dialogue() {
        int toGame[2];
        int fromGame[2];
        if (::pipe(toGame) != 0 || ::pipe(fromGame) != 0) {
            return;
        }
        // The actions run in the child in the order they are added: the pipe ends are first copied
        // to stdin and stdout, and only then are the originals closed.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toGame[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromGame[1], STDOUT_FILENO);
        // All four go, not just the two copied ones. A child that kept toGame[1] would hold its
        // own input open and never see its end.
        for (const int end : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) {
            posix_spawn_file_actions_addclose(&actions, end);
        }
        char* const argv[] = {const_cast<char*>(BOSCO_BINARY), nullptr};
        if (posix_spawn(&game_, BOSCO_BINARY, &actions, nullptr, argv, environ) != 0) {
            // After a failure the process id has no defined value, and the destructor must not
            // send a signal to a stray one.
            game_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(toGame[0]);
        ::close(fromGame[1]);
        // The child's two ends are closed in the parent by now. With fromGame[1] still open here,
        // reading would never come to an end after the game's exit.
        in_ = toGame[1];
        out_ = fromGame[0];
        // A game that has gone makes a write fail, rather than end the tests.
        struct sigaction ignore {};
        // Set after the spawn, because an ignored signal stays ignored in a new program and the
        // game would start with SIGPIPE ignored.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previousPipeAction_);
    }
    ~Dialogue() {
        // exitStatus() sets game_ to -1 once it has collected the process, so an id that the
        // system may have given to another process is not killed.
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
        // One deadline covers the whole call, however many pieces the text arrives in.
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        for (;;) {
            // The search starts behind the last match, so a prompt that comes twice must really be
            // printed twice. The whole of output_ from there is searched again, so text split
            // between two reads is found.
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
        // The line end is added here; callers give the answer alone. It goes out in one write, and
        // a short or failed one fails the test.
        const std::string bytes = std::string(line) + "\n";
        EXPECT_EQ(::write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The exit status once the game's output has ended; -1 when it has not
    // ended by the deadline.
    int exitStatus() {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        // The loop has no body: reading is all that is wanted, and it stops at the end of the
        // output or at the deadline.
        while (readUntil(deadline)) {
        }
        // The deadline came first. game_ keeps its value, so the destructor kills the process.
        if (!ended_) {
            return -1;
        }
        int status = 0;
        ::waitpid(game_, &status, 0);
        // The process has been collected, and nothing may wait for it or kill it again.
        game_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& output() const { return output_; }

private:
    // Counted anew for each call of sees() and exitStatus(), not for the whole dialogue.
    static constexpr std::chrono::seconds PATIENCE{5};

    // Some more output; false at the deadline or at its end.
    bool readUntil(std::chrono::steady_clock::time_point deadline) {
        // Rounded down to whole milliseconds, so less than one counts as none. The check for zero
        // or less also keeps a negative time from poll, which would take it as a wait without
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (ended_ || left.count() <= 0) {
            return false;
        }
        pollfd ready{out_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        // An interrupted wait is no failure. True sends the caller round again, with the time left
        // worked out afresh.
        if (polled < 0 && errno == EINTR) {
            return true;
        }
        // The time ran out or poll failed. ended_ stays false, which is how exitStatus() tells
        // this from the end of the output.
        if (polled <= 0) {
            return false;
        }
        char buffer[4096];
        const auto got = ::read(out_, buffer, sizeof buffer);
        // poll also wakes when the other side closes its end, and read then gives 0. A read error
        // is treated as the end as well.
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
    // The place in output_ just behind the last text found by sees().
    std::size_t seen_ = 0;
    bool ended_ = false;
    // What SIGPIPE did before this object, for the destructor to put back.
    struct sigaction previousPipeAction_ {};
};

TEST(Binary, AScriptThatAnswersWhatItSeesGetsEveryPromptBeforeTheGameWaits) {
    const bosco::PrivateDirectory directory("dialogue");
    Dialogue game;
    ASSERT_TRUE(game.started());
    // Prompts in the order in which they must appear, each with what is typed once it is seen.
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
    // An assertion stops the test at the first missing prompt, since all later steps depend on it.
    for (const auto& step : steps) {
        ASSERT_TRUE(game.sees(step.prompt))
            << "no \"" << step.prompt << "\" before the game waited; so far:\n"
            << game.output();
        game.answer(step.answer);
    }
    // The last "s" confirms the end, so the game must now leave by itself.
    EXPECT_EQ(game.exitStatus(), 0) << game.output();
    EXPECT_NE(game.output().find("Cosa devo fare ? prendi il messaggio\n\nFatto.\n"),
              std::string::npos)
        << game.output();
}

// The input runs out at each kind of prompt: the program ends right there,
// the prompt's line ended, with status 0, in the real binary through a pipe
// and in the game itself.
TEST(EndOfInput, EndsTheProgramAtEveryKindOfPrompt) {
    // The two title keys and the commands that lead to "Vuoi morire ancora ?". The last case of
    // the table feeds them and then lets the input end.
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
    // Each ending is compared with the tail of the output: the text before the prompt, the prompt
    // and the line end that closes it. The input stops just before the answer to that prompt.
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
        // The same input is played twice, in this process on a scripted console and then in the
        // binary from a file. One expected ending serves both, so the two must agree.
        bosco::ScriptedConsole console(c.input);
        EXPECT_EQ(bosco::runProgram(console), 0);
        EXPECT_TRUE(console.output().ends_with(c.ending)) << console.output();

        // Each entry becomes a line: {" ", " ", "fine"} is written as " \n \nfine\n", and an empty
        // list as an empty file.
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

namespace {

// The real game in a process of its own, with its command line, its
// environment and its working directory, talked to through three pipes.
class RunningGame {
public:
    // Tests fill this in by position, as {arguments, directory, environment, prepare}, so the
    // order of the fields matters. Those left out take the defaults.
    struct Start {
        std::vector<std::string> arguments;
        // Worked out when a Start is made, so it is the private directory if one exists by then.
        fs::path directory = fs::current_path();
        // Set (or, when nothing, removed) in the environment it inherits.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};
        // Done in the game's process just before it starts.
        std::function<void()> prepare = {};
    };

    explicit RunningGame(const Start& start) {
        int in[2];
        int out[2];
        int err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
            ADD_FAILURE() << "no pipes: " << std::strerror(errno);
            return;
        }
        // Built before the fork, so the child has only pointers to collect. The first entry is
        // both the path that is executed and the game's argv[0].
        std::vector<std::string> arguments{BOSCO_BINARY};
        arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
        pid_ = ::fork();
        // The child never leaves this block: it either becomes the game or ends.
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            // The copies on 0, 1 and 2 are enough. in[1] above all must go, or the game would keep
            // its own input open and never see the end of it.
            for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
                ::close(fd);
            }
            // These changes touch the child's copy of the environment alone; the tests keep
            // theirs.
            for (const auto& [name, value] : start.environment) {
                if (value) {
                    ::setenv(name.c_str(), value->c_str(), 1);
                } else {
                    ::unsetenv(name.c_str());
                }
            }
            // It starts with every signal as a shell would leave it.
            for (const int signal : {SIGHUP, SIGPIPE, SIGXFSZ}) {
                // A signal that the test runner ignores would stay ignored across execve and
                // change what the game does on a lost reader or a file that is too large.
                std::signal(signal, SIG_DFL);
            }
            // Runs after the pipes are in place, so it can put something else on stdin or stdout,
            // and before chdir, so relative paths still start from the test's directory.
            if (start.prepare) {
                start.prepare();
            }
            std::vector<char*> argv;
            for (auto& argument : arguments) {
                argv.push_back(argument.data());
            }
            // execve finds the end of the list by this null pointer.
            argv.push_back(nullptr);
            // If either call fails, the child ends with 127, the shell's code for a command that
            // was not found. _exit skips the cleanup and the buffered output that the child copied
            // from the tests.
            if (::chdir(start.directory.c_str()) == 0) {
                ::execve(argv[0], argv.data(), environ);
            }
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The parent keeps its own three ends. With the child's ends closed here, the end of the
        // game is seen as the end of both output streams.
        input_ = in[1];
        output_ = out[0];
        errors_ = err[0];
    }
    ~RunningGame() {
        closeInput();
        // A negative status_ means that finish() has not run yet, so a process may still be there.
        // It is killed first, so that finish() has an end to wait for.
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
        for (const int fd : {output_, errors_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    void type(std::string_view text) {
        // A game that ends at once reads none of it.
        bosco::writeToPipe(input_, text);
    }
    void closeInput() {
        // The -1 makes a second call harmless, and finish() and the destructor both call this.
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }

    // Everything until the game ends; its exit status as a shell reports it.
    int finish() {
        // A game that still waits for input meets its end here, so whatever is to be typed must be
        // typed before.
        closeInput();
        // The 10000 milliseconds are for each wait for more output, not for the whole run.
        while (readSome(10000)) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // A game ended by a signal is reported as 128 plus its number: 137 for SIGKILL, which is
        // 9.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

    // Both stay empty until finish() reads the streams, and then hold everything that came on
    // stdout and stderr.
    std::string out;
    std::string err;

private:
    bool readSome(int timeout) {
        // Both streams are watched together. If only one were read, the game could fill the pipe
        // of the other and stand still. poll passes over an entry whose descriptor is -1.
        pollfd streams[] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
        std::string* texts[] = {&out, &err};
        bool open = false;
        // Nothing came in time, or poll failed: either way finish() stops reading.
        if (::poll(streams, 2, timeout) <= 0) {
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0) {
                continue;
            }
            // Any event leads to a read, not just POLLIN: a closed stream may report a hangup
            // alone, and the read then finds its end.
            if (streams[i].revents != 0) {
                char buffer[4096];
                const auto got = ::read(streams[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    texts[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    ::close(streams[i].fd);
                    (i == 0 ? output_ : errors_) = -1;
                    streams[i].fd = -1;
                    continue;
                }
            }
            // Reached by a stream that has not ended, whether or not it had something to read this
            // time. The result is false only when both have ended.
            open = true;
        }
        return open;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    // Negative until finish() has collected the process, which is what the destructor goes by.
    int status_ = -1;
};

const std::string TITLE = "\nUn attimo di pazienza...\n";
// Two lines for the title's pauses, then a save, the wish to stop and its confirmation. The save
// shows in which folder the game was playing.
const std::string SAVE_AND_QUIT = " \n \nsalva\nfine\ns\n";

// The folders below `top` that hold a VARNO.SIT.
std::vector<std::string> savesBelow(const fs::path& top) {
    std::vector<std::string> folders;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (entry.path().filename() == "VARNO.SIT") {
            // Relative to the top: a save in top/a/b gives "a/b", and one in the top itself gives
            // ".".
            folders.push_back(entry.path().parent_path().lexically_relative(top));
        }
    }
    return folders;
}

// Who plays a case: whoever runs the suite; a player who is not root (a
// stand-in where the suite runs as root); or the root of a sandbox that
// leaves the machine's root out.
enum class Player { THE_SUITE, NOT_ROOT, SANDBOXED };

constexpr bosco::User STAND_IN{4242, 4242};
constexpr bosco::User NEIGHBOUR{4343, 4343};

// Where a case's player plays and how the game's process becomes them, or
// why the case cannot be played here.
struct Seat {
    bosco::User user{::geteuid(), ::getegid()};
    fs::path folder = fs::temp_directory_path(); // for the private directory
    // Done in the game's process before it starts: empty, or why it failed.
    std::function<std::string()> enter = {};
    std::string whyNot = {};

    // What the game's process does to become the player; it ends there when
    // it cannot.
    std::function<void()> prepare() const {
        if (!enter) {
            return {};
        }
        return [enter = enter] {
            if (const auto why = enter(); !why.empty()) {
                bosco::writeToPipe(STDERR_FILENO, "cannot become the player: " + why);
                ::_exit(126);
            }
        };
    }
};

Seat seatFor(Player player) {
    Seat seat;
    if (player == Player::THE_SUITE || (player == Player::NOT_ROOT && ::geteuid() != 0)) {
        return seat;
    }
    seat.user = player == Player::SANDBOXED ? bosco::SANDBOX_ROOT : STAND_IN;
    if (player == Player::SANDBOXED) {
        seat.enter = bosco::enterSandbox;
    } else {
        seat.enter = [user = seat.user] { return bosco::become(user); };
    }
    const auto folder = bosco::temporaryFolderFor(seat.user);
    seat.whyNot = bosco::inChildProcess([&] {
        if (const auto why = seat.enter(); !why.empty()) {
            return why;
        }
        if (!folder) {
            return std::string("the player can reach neither the temporary folder nor /tmp");
        }
        return std::string(::access(BOSCO_BINARY, X_OK) == 0 ? ""
                                                             : "the player may not run the game");
    });
    seat.folder = folder.value_or(seat.folder);
    return seat;
}

// Gives `top` and all below it to `user`, but for the folder "system" and
// what it holds, which stay root's.
void handTo(const fs::path& top, bosco::User user) {
    const auto give = [&](const fs::path& path) {
        EXPECT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
    };
    if (user.uid == ::geteuid()) {
        return;
    }
    give(top);
    for (auto entry = fs::recursive_directory_iterator(top); entry != fs::end(entry); ++entry) {
        if (entry->path().lexically_relative(top) == "system") {
            entry.disable_recursion_pending();
            continue;
        }
        give(entry->path());
    }
}

// Lays out "system", a folder of root's that no one else may write in, as
// the system's own /var is, with root's link "system/NAME" to `target`; and
// "theirs", a folder of another user, with their link "theirs/NAME" to the
// same.
void rootsAndAnotherUsersLinks(const std::string& name, const std::string& target) {
    fs::create_directories("system");
    fs::permissions("system", fs::perms(0755));
    fs::create_symlink("../" + target, "system/" + name);
    fs::create_directories("theirs");
    fs::create_symlink("../" + target, "theirs/" + name);
    for (const auto& path : {std::string("theirs"), "theirs/" + name}) {
        EXPECT_EQ(::lchown(path.c_str(), NEIGHBOUR.uid, NEIGHBOUR.gid), 0) << path;
    }
}

// What stdout must hold in a case; stderr is compared separately, as a whole.
enum class Shows { NOTHING, USAGE, VERSION, THE_GAME };

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    Shows out;
    std::string err;          // the whole of it
    std::string savedIn = {}; // where VARNO.SIT is found afterwards, if anywhere
    Player player = Player::THE_SUITE;
    bool needsRoot = false; // to lay out links of root's and another user's
};

// GoogleTest finds this by the type of its argument and shows the name of a failing case instead
// of its bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

// Each option and each mistake: the exit status, what goes to which
// stream, and where the game saves, when it starts at all.
TEST_P(CommandLine, DoesWhatItSaysOrSaysWhyNot) {
    const auto& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give links to root and to another user";
    }
    const auto seat = seatFor(c.player);
    if (!seat.whyNot.empty()) {
        GTEST_SKIP() << seat.whyNot;
    }
    const bosco::PrivateDirectory directory("command-line", seat.folder);
    fs::create_directories("a/b");
    bosco::writeFile("file", "");
    fs::create_symlink("loop", "loop");
    if (::geteuid() == 0) {
        rootsAndAnotherUsersLinks("run", "a");
    }
    handTo(directory.path(), seat.user);
    RunningGame game({c.arguments, directory.path(), {}, seat.prepare()});
    game.type(SAVE_AND_QUIT);
    EXPECT_EQ(game.finish(), c.status);
    EXPECT_EQ(game.err, c.err);
    switch (c.out) {
    case Shows::NOTHING:
        EXPECT_EQ(game.out, "");
        break;
    case Shows::USAGE:
        EXPECT_TRUE(game.out.starts_with("Uso: bosco [OPZIONI]\n")) << game.out;
        for (const char* option :
             {"-C CARTELLA", "--directory=CARTELLA", "--data-directory", "--help", "--version"}) {
            EXPECT_NE(game.out.find(option), std::string::npos) << option;
        }
        {
            // The data directory's entry, up to the next option, says where
            // that folder is.
            const auto entry = game.out.find("--data-directory");
            const auto text = game.out.substr(entry, game.out.find("--help", entry) - entry);
            EXPECT_NE(text.find("$XDG_DATA_HOME/bosco"), std::string::npos) << text;
            EXPECT_NE(text.find("~/.local/share/bosco"), std::string::npos) << text;
        }
        break;
    case Shows::VERSION:
        EXPECT_EQ(game.out, "bosco " BOSCO_VERSION "\nLicenza MIT\n");
        break;
    case Shows::THE_GAME:
        EXPECT_TRUE(game.out.starts_with(TITLE)) << game.out;
        EXPECT_TRUE(game.out.ends_with("Vuoi smettere di giocare ? s\n\n")) << game.out;
        break;
    }
    EXPECT_EQ(savesBelow(directory.path()),
              c.savedIn.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.savedIn});
}

// Ends the messages about a mistake in the command line itself. A folder that cannot be used is
// reported without it.
const std::string SEE_HELP = " (vedi bosco --help)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"NoOptions", {}, 0, Shows::THE_GAME, "", "."},
        CommandLineCase{"Help", {"--help"}, 0, Shows::USAGE, ""},
        CommandLineCase{"Version", {"--version"}, 0, Shows::VERSION, ""},
        CommandLineCase{"HelpBeforeAMistake", {"--help", "--bogus"}, 0, Shows::USAGE, ""},
        CommandLineCase{"DirectoryApart", {"-C", "a"}, 0, Shows::THE_GAME, "", "a"},
        CommandLineCase{"DirectoryJoined", {"-Ca"}, 0, Shows::THE_GAME, "", "a"},
        CommandLineCase{"LongDirectory", {"--directory=a"}, 0, Shows::THE_GAME, "", "a"},
        CommandLineCase{"LongDirectoryApart", {"--directory", "a"}, 0, Shows::THE_GAME, "", "a"},
        CommandLineCase{
            "DirectoriesOneInsideTheOther", {"-C", "a", "-C", "b"}, 0, Shows::THE_GAME, "", "a/b"},
        CommandLineCase{"EndOfOptions", {"-C", "a", "--"}, 0, Shows::THE_GAME, "", "a"},
        CommandLineCase{"UnknownOption",
                        {"--bogus"},
                        2,
                        Shows::NOTHING,
                        "bosco: opzione sconosciuta: --bogus" + SEE_HELP},
        CommandLineCase{"UnknownShortOption",
                        {"-x"},
                        2,
                        Shows::NOTHING,
                        "bosco: opzione sconosciuta: -x" + SEE_HELP},
        CommandLineCase{"AnOptionThatTakesNoValue",
                        {"--data-directory=a"},
                        2,
                        Shows::NOTHING,
                        "bosco: opzione sconosciuta: --data-directory=a" + SEE_HELP},
        CommandLineCase{"MistakeBeforeHelp",
                        {"--bogus", "--help"},
                        2,
                        Shows::NOTHING,
                        "bosco: opzione sconosciuta: --bogus" + SEE_HELP},
        CommandLineCase{
            "StrayArgument", {"a"}, 2, Shows::NOTHING, "bosco: argomento inatteso: a" + SEE_HELP},
        CommandLineCase{
            "ALoneDash", {"-"}, 2, Shows::NOTHING, "bosco: argomento inatteso: -" + SEE_HELP},
        CommandLineCase{"StrayArgumentAfterTheOptions",
                        {"--", "-C"},
                        2,
                        Shows::NOTHING,
                        "bosco: argomento inatteso: -C" + SEE_HELP},
        CommandLineCase{"DirectoryLeftOut",
                        {"-C"},
                        2,
                        Shows::NOTHING,
                        "bosco: manca la cartella dopo -C" + SEE_HELP},
        CommandLineCase{"LongDirectoryLeftOut",
                        {"--directory"},
                        2,
                        Shows::NOTHING,
                        "bosco: manca la cartella dopo --directory" + SEE_HELP},
        CommandLineCase{"MissingDirectory",
                        {"-C", "missing"},
                        2,
                        Shows::NOTHING,
                        "bosco: non posso giocare in missing: non esiste\n"},
        CommandLineCase{"NoDirectory",
                        {"--directory=file"},
                        2,
                        Shows::NOTHING,
                        "bosco: non posso giocare in file: non è una cartella\n"},
        CommandLineCase{"ALoopOfLinks",
                        {"-C", "loop"},
                        2,
                        Shows::NOTHING,
                        "bosco: non posso giocare in loop: troppi collegamenti simbolici\n"},
        CommandLineCase{"AnotherUsersLinkOnTheWay",
                        {"-C", "theirs/run/b"},
                        2,
                        Shows::NOTHING,
                        "bosco: non posso giocare in theirs/run/b: accesso negato\n",
                        "",
                        Player::THE_SUITE,
                        true},
        // As /home is a link of root's to var/home on some systems.
        CommandLineCase{"RootsLinkOnTheWayForAPlayerWhoIsNotRoot",
                        {"-C", "system/run/b"},
                        0,
                        Shows::THE_GAME,
                        "",
                        "a/b",
                        Player::NOT_ROOT,
                        true},
        CommandLineCase{"RootsLinkOnTheWayInASandbox",
                        {"-C", "system/run/b"},
                        0,
                        Shows::THE_GAME,
                        "",
                        "a/b",
                        Player::SANDBOXED,
                        true},
        // Shown, not obeyed by the terminal, and no second line forged.
        CommandLineCase{"ADirectoryWithControlCharacters",
                        {"-C", "a\x1b]0;title\x07\nbosco: b\xc2\x9b"},
                        2,
                        Shows::NOTHING,
                        "bosco: non posso giocare in a\\x1b]0;title\\x07\\nbosco: "
                        "b\\xc2\\x9b: non esiste\n"},
        CommandLineCase{"AnOptionWithAnEscape",
                        {"--\x1b[2J"},
                        2,
                        Shows::NOTHING,
                        "bosco: opzione sconosciuta: --\\x1b[2J" + SEE_HELP},
        // DEL would rub out what the line showed before it, and the override
        // would show the rest of the line backwards.
        CommandLineCase{"AnOptionWithDelAndAnOverride",
                        {"--a\x7f\x7f\xe2\x80\xae"
                         "enoizpo"},
                        2,
                        Shows::NOTHING,
                        "bosco: opzione sconosciuta: --a\\x7f\\x7f\\xe2\\x80\\xaeenoizpo" +
                            SEE_HELP}),
    [](const auto& info) { return info.param.name; });

// The usage and the version are all that --help and --version do: when they
// cannot be written, the program says so with its status.
TEST(Binary, HelpOrVersionThatCannotBeWrittenFails) {
    // Writing to this device fails as if the disk were full, without filling one.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const bosco::PrivateDirectory directory("full-output");
    for (const char* option : {"--help", "--version"}) {
        // The step runs in the child once stdout is the pipe, so /dev/full takes the pipe's place
        // there. stderr stays a pipe.
        RunningGame game({{option}, directory.path(), {}, [] {
                              const int full = ::open("/dev/full", O_WRONLY);
                              if (full >= 0) {
                                  ::dup2(full, STDOUT_FILENO);
                              }
                          }});
        EXPECT_NE(game.finish(), 0) << option;
    }
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    // Only the permission bits are kept, without the file type. A path that cannot be examined
    // gives 0, so a missing folder fails a comparison with 0700.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The command of the desktop entry, whose first word the install fills in
// with the game's name or path.
std::vector<std::string> desktopCommand() {
    std::ifstream entry(BOSCO_SOURCE_DIR "/packaging/bosco.desktop.in");
    for (std::string line; std::getline(entry, line);) {
        if (line.starts_with("Exec=")) {
            std::vector<std::string> words;
            std::istringstream command(line.substr(5));
            for (std::string word; command >> word;) {
                words.push_back(word);
            }
            return words;
        }
    }
    return {};
}

TEST(DesktopEntry, SavesInThePlayersDataDirectoryWhereverItStarts) {
    const auto command = desktopCommand();
    ASSERT_FALSE(command.empty()) << "no Exec line in the desktop entry";
    ASSERT_EQ(command.front(), "@BOSCO_COMMAND@");
    const bosco::PrivateDirectory home("fresh-home");
    const bool rootHadASave = fs::exists("/VARNO.SIT");
    RunningGame game({{command.begin() + 1, command.end()},
                      "/",
                      {{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}}});
    game.type(SAVE_AND_QUIT);
    EXPECT_EQ(game.finish(), 0);
    EXPECT_EQ(game.err, "");
    EXPECT_EQ(game.out.find("Non riesco"), std::string::npos) << game.out;
    const auto data = home.path() / ".local/share/bosco";
    EXPECT_TRUE(fs::is_regular_file(data / "VARNO.SIT"));
    for (const auto& folder : {home.path() / ".local", home.path() / ".local/share", data}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    if (!rootHadASave) {
        EXPECT_FALSE(fs::exists("/VARNO.SIT")) << "the game saved where it was started";
    }
}

struct DataCase {
    const char* name;
    std::optional<std::string> xdgDataHome; // below the private directory, or left as it says
    bool homeSet;
    int status;
    std::string savedIn;  // below the private directory
    std::string err = {}; // "@" for the private directory
    // Lays out more in the private directory; an empty text when done, else
    // why it could not.
    std::function<std::string()> prepare = {};
    Player player = Player::THE_SUITE;
};

void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.name;
}

class DataDirectory : public testing::TestWithParam<DataCase> {};

// Longer than any name a folder may have; kept apart rather than made in
// place, as g++ 12 at -O2 warns wrongly (-Wrestrict) on a text put in front
// of a temporary string.
const std::string OVERLONG_NAME(300, 'x');

std::string rootsLinkToXdg() {
    if (::geteuid() != 0) {
        return "needs root, to make a link of root's";
    }
    fs::create_directories("xdg");
    rootsAndAnotherUsersLinks("data", "xdg");
    return "";
}

TEST_P(DataDirectory, IsTheAbsoluteXdgDataHomeOrTheOneInHome) {
    const auto& c = GetParam();
    const auto seat = seatFor(c.player);
    if (!seat.whyNot.empty()) {
        GTEST_SKIP() << seat.whyNot;
    }
    const bosco::PrivateDirectory directory("data-directory", seat.folder);
    fs::create_directories("home");
    fs::create_directories("kept/bosco");
    fs::permissions("kept/bosco", fs::perms(0755));
    if (c.prepare) {
        if (const auto why = c.prepare(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    handTo(directory.path(), seat.user);
    auto err = c.err;
    if (const auto at = err.find('@'); at != std::string::npos) {
        err.replace(at, 1, directory.path().string());
    }
    auto xdg = c.xdgDataHome;
    if (xdg && xdg->starts_with("/")) {
        xdg->insert(0, directory.path().string());
    }
    RunningGame game(
        {{"--data-directory"},
         directory.path(),
         {{"HOME", c.homeSet ? std::optional((directory.path() / "home").string()) : std::nullopt},
          {"XDG_DATA_HOME", xdg}},
         seat.prepare()});
    game.type(SAVE_AND_QUIT);
    EXPECT_EQ(game.finish(), c.status);
    EXPECT_EQ(game.err, err);
    EXPECT_EQ(savesBelow(directory.path()),
              c.savedIn.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.savedIn});
    // A folder that was there keeps the permissions its owner gave it.
    EXPECT_EQ(modeOf(directory.path() / "kept/bosco"), 0755u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectory,
    testing::Values(DataCase{"InHome", std::nullopt, true, 0, "home/.local/share/bosco"},
                    DataCase{"InXdgDataHome", "/xdg/data", true, 0, "xdg/data/bosco"},
                    DataCase{"AlreadyThere", "/kept", true, 0, "kept/bosco"},
                    DataCase{"ARelativeXdgDataHomeIsIgnored", "xdg", true, 0,
                             "home/.local/share/bosco"},
                    DataCase{"AnEmptyXdgDataHomeIsIgnored", "", true, 0, "home/.local/share/bosco"},
                    DataCase{"NoHome", std::nullopt, false, 2, "",
                             "bosco: non so dove tenere i dati del gioco: né XDG_DATA_HOME né "
                             "HOME indicano una cartella\n"},
                    // Whoever could write in it could choose what the game
                    // reads and which file its save replaces.
                    DataCase{"AnotherUsersDataDirectory", "/theirs", true, 2, "",
                             "bosco: la cartella dei dati @/theirs/bosco non è tua\n",
                             [] {
                                 if (::geteuid() != 0) {
                                     return std::string("needs root, to give a folder away");
                                 }
                                 fs::create_directories("theirs/bosco");
                                 return std::string(::chown("theirs/bosco", 4343, 4343) == 0
                                                        ? ""
                                                        : "cannot give the folder away");
                             }},
                    DataCase{"ADataDirectoryOthersMayWrite", "/open", true, 2, "",
                             "bosco: la cartella dei dati @/open/bosco è scrivibile da altri\n",
                             [] {
                                 fs::create_directories("open/bosco");
                                 fs::permissions("open/bosco", fs::perms(0777));
                                 return std::string();
                             }},
                    DataCase{"ADataDirectoryItsGroupMayWrite", "/shared", true, 2, "",
                             "bosco: la cartella dei dati @/shared/bosco è scrivibile da altri\n",
                             [] {
                                 fs::create_directories("shared/bosco");
                                 fs::permissions("shared/bosco", fs::perms(0770));
                                 return std::string();
                             }},
                    // Reached through a link of root's, as a home on a system
                    // whose /home is a link to var/home.
                    DataCase{"ThroughRootsLinkForAPlayerWhoIsNotRoot", "/system/data", true, 0,
                             "xdg/bosco", "", rootsLinkToXdg, Player::NOT_ROOT},
                    DataCase{"ThroughRootsLinkInASandbox", "/system/data", true, 0, "xdg/bosco", "",
                             rootsLinkToXdg, Player::SANDBOXED},
                    // Found too long before any folder of it is made.
                    DataCase{"AnOverlongXdgDataHome", "/" + OVERLONG_NAME, true, 2, "",
                             "bosco: non posso usare la cartella dei dati @/" + OVERLONG_NAME +
                                 "/bosco: nome troppo lungo\n"}),
    [](const auto& info) { return info.param.name; });

// A value of the environment as long as a stray file pasted into it gives a
// diagnostic of a few lines, its start shown and the rest cut.
TEST(Binary, AHugeHomeGivesADiagnosticOfAFewLines) {
    const bosco::PrivateDirectory directory("huge-home");
    RunningGame game(
        {{"--data-directory"},
         directory.path(),
         {{"HOME", "/" + std::string(120 * 1024, 'x')}, {"XDG_DATA_HOME", std::nullopt}}});
    EXPECT_EQ(game.finish(), 2);
    EXPECT_EQ(game.err, "bosco: non posso usare la cartella dei dati /" + std::string(511, 'x') +
                            "…: nome troppo lungo\n");
}

// Under ulimit -f 0 the save fails, says so, and the game goes on with the
// old save as it was and nothing left beside it.
TEST(Binary, AFileSizeLimitFailsTheSaveAndTheGameGoesOn) {
    const bosco::PrivateDirectory directory("file-size-limit");
    // Written by the test itself, whose own limit is untouched: the one below is set in the child
    // alone and stays in force across execve.
    bosco::writeFile("VARNO.SIT", bosco::FIRST_TURN_SAVE);
    RunningGame game({{}, directory.path(), {}, [] {
                          // With both limits at 0 no file can grow by a single byte; pipes are not
                          // affected. The system answers such a write with SIGXFSZ, which ends a
                          // process unless it is handled, and the child starts with that default.
                          const rlimit none{0, 0};
                          ::setrlimit(RLIMIT_FSIZE, &none);
                      }});
    // "nord" comes after the failed save, and the place it leads to is looked for below as proof
    // that the game went on.
    game.type(" \n \nsalva\nnord\nfine\ns\n");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_NE(game.out.find("Cosa devo fare ? salva\n\n- Non riesco a salvare la partita.\n"),
              std::string::npos)
        << game.out;
    EXPECT_NE(game.out.find("Sei ad un bivio."), std::string::npos) << game.out;
    EXPECT_EQ(bosco::readFile("VARNO.SIT"), bosco::FIRST_TURN_SAVE);
    // All names are listed, so a half-written file under another name would be found too.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.path())) {
        names.push_back(entry.path().filename());
    }
    EXPECT_EQ(names, std::vector<std::string>{"VARNO.SIT"});
}

// Output sent into a file that reaches the file-size limit ends the program
// as a full disk does, with the reason and status 1, not killed by the
// limit's signal; what fitted under the limit is in the file.
TEST(Binary, OutputPastTheFileSizeLimitEndsTheProgramWithTheReason) {
    constexpr rlim_t LIMIT = 100;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {{"the help", {"--help"}}, {"a game's transcript", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bosco::PrivateDirectory directory("output-size-limit");
        RunningGame game({c.arguments, directory.path(), {}, [] {
                              const int fd = ::open("transcript", O_WRONLY | O_CREAT, 0600);
                              ::dup2(fd, STDOUT_FILENO);
                              ::close(fd);
                              const rlimit limit{LIMIT, LIMIT};
                              ::setrlimit(RLIMIT_FSIZE, &limit);
                          }});
        game.type(SAVE_AND_QUIT);
        EXPECT_EQ(game.finish(), 1);
        EXPECT_EQ(game.err, "bosco: non posso scrivere sull'uscita: file troppo grande\n");
        EXPECT_EQ(fs::file_size(directory.path() / "transcript"), LIMIT);
    }
}

} // namespace

namespace {

// One way of losing stdout, with the full text that must then come on stderr.
struct LostOutputCase {
    const char* name;
    std::vector<std::string> arguments;
    bool closed; // else /dev/full
    std::string err;
};

// Whatever was asked, output that goes nowhere ends the program with the
// reason on stderr and a failing status, instead of playing on unheard.
TEST(Binary, OutputThatCannotBeWrittenEndsTheProgramWithTheReason) {
    // The two reasons differ: a full device refuses the bytes, while a closed stream has no
    // descriptor to write to.
    const std::string full = "bosco: non posso scrivere sull'uscita: spazio esaurito\n";
    const std::string closed =
        "bosco: non posso scrivere sull'uscita: descrittore di file non valido\n";
    const LostOutputCase cases[] = {
        {"help into /dev/full", {"--help"}, false, full},
        {"version into /dev/full", {"--version"}, false, full},
        {"a game into /dev/full", {}, false, full},
        {"help with stdout closed", {"--help"}, true, closed},
        {"a game with stdout closed", {}, true, closed},
    };
    for (const auto& c : cases) {
        const bosco::PrivateDirectory directory("lost-output");
        // Captured by reference, which is enough because the constructor forks while c is still
        // alive.
        RunningGame game({c.arguments, directory.path(), {}, [&] {
                              // Closing leaves descriptor 1 free, and the next file opened would
                              // get it as the lowest free number. Output could then end up in a
                              // file of the game.
                              if (c.closed) {
                                  ::close(STDOUT_FILENO);
                              } else {
                                  // Gets another number than 1, which is still the pipe, so it is
                                  // copied there and the spare one closed.
                                  const int fd = ::open("/dev/full", O_WRONLY);
                                  ::dup2(fd, STDOUT_FILENO);
                                  ::close(fd);
                              }
                          }});
        game.type(SAVE_AND_QUIT);
        // The status is exactly 1, not the 2 of a mistake in the command line, and the input typed
        // above must not have been played.
        EXPECT_EQ(game.finish(), 1) << c.name;
        EXPECT_EQ(game.err, c.err) << c.name;
        // No file of the game took the place of the closed stream.
        EXPECT_FALSE(fs::exists(directory.path() / "VARNO.SIT")) << c.name;
    }
}

// A terminal that cannot take escape sequences gets the game as a pipe
// would: plain lines, the prompts of their own.
TEST(Binary, ADumbTerminalGetsNoEscapeSequence) {
    for (const char* term : {"dumb", ""}) {
        // A new one for each value, so its screen starts empty and the second round cannot pass on
        // the text of the first.
        bosco::PseudoTerminal terminal;
        if (!terminal.opened()) {
            GTEST_SKIP() << "no pseudo-terminal to be had: " << std::strerror(errno);
        }
        // The terminal takes the place of the pipes on stdin and stdout; stderr stays a pipe.
        // Nothing is typed, so the game is left at its first pause and the destructor kills it,
        // before the terminal declared above it is closed.
        RunningGame game(
            {{}, fs::current_path(), {{"TERM", term}}, [&] { terminal.becomeStandardStreams(); }});
        EXPECT_TRUE(terminal.waitFor("Un attimo di pazienza...", std::chrono::seconds(5)))
            << term << ": " << terminal.screen();
        // This covers what was read up to the awaited text, which is as far as waitFor goes.
        EXPECT_EQ(terminal.screen().find('\x1b'), std::string::npos)
            << "TERM=" << term << ": " << terminal.screen();
    }
}

} // namespace

namespace {

// A line of 100 MB without a line end, as a stray binary file piped in: it is
// cut to an entry as it comes, in the memory of any other game.
TEST(Binary, AHugeLineTakesNoMoreMemoryThanAnyOther) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory would count against the limit";
#endif
    const bosco::PrivateDirectory directory("huge-line");
    RunningGame game({{}, directory.path(), {}, [] {
                          // 32u << 20 is 33554432 bytes, or 32 MB, for the data of the process. It
                          // is set in the child and holds for the game after execve.
                          const rlimit data{32u << 20, 32u << 20};
                          ::setrlimit(RLIMIT_DATA, &data);
                      }});
    game.type(" \n \n");
    // 1 << 20 is 1048576 bytes. A hundred of these make about 105 million, more than three times
    // the limit above, so a game that kept the whole line would run out of memory.
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < 100; ++i) {
        game.type(block);
    }
    // The line end comes only now, so all the blocks are one command. The lines after it show that
    // the game reads on correctly behind the part it dropped.
    game.type("\nfine\ns\n");
    EXPECT_EQ(game.finish(), 0) << game.err;
    EXPECT_EQ(game.err, "");
    // The prompt has 17 characters, so 80 - 17 = 63 letters fill the row to 80. The line end right
    // behind them shows that no further letter was kept.
    EXPECT_NE(game.out.find("Cosa devo fare ? " + std::string(80 - 17, 'a') + "\n"),
              std::string::npos);
    // The message of a failure is cut to 400 characters, since the output could be huge if the
    // line were not cut.
    EXPECT_TRUE(game.out.ends_with("Vuoi smettere di giocare ? s\n\n")) << game.out.substr(0, 400);
}

} // namespace
