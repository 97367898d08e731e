#include "console/FileServices.hpp"
#include "console/ScriptedConsole.hpp"
#include "model/SavedGame.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace bosco {
namespace {

namespace fs = std::filesystem;

// The save on disk: what the game writes where, and what it refuses to read.
class FileServicesTest : public SaveDirectoryTest {
protected:
    void expectTurnedAwayAtOnce(const char* name);
};

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets the umask for as long as it lives.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Restores the game, and tells whether the restore had to be freed from
// waiting on a FIFO: a writer turns up after a while, so a restore that
// blocks fails the test instead of hanging it.
bool restoreHadToWait(Game& game) {
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread rescuer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < deadline) {
                continue;
            }
            rescued = true;
            const int fd = ::open(std::string(SAVE_FILE_NAME).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    });
    restoreGame(game);
    done = true;
    rescuer.join();
    return rescued;
}

TEST_F(FileServicesTest, AFileThatCannotBeReadIsUnreadable) {
    fs::create_directory(std::string(SAVE_FILE_NAME));
    ScriptedConsole console;
    Game game(console, shippedWorld());
    restoreGame(game);
    EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n");
}

TEST_F(FileServicesTest, AFailedSaveKeepsThePreviousOneAndLeavesNothingBehind) {
    writeSave(FIRST_TURN_SAVE);
    // The file size limit makes the write of the new save fail half way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 5;
    saveGame(game);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(console.output(), "- Non riesco a salvare la partita.\n");
    EXPECT_EQ(readSave(), FIRST_TURN_SAVE);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

TEST_F(FileServicesTest, ASaveThatCannotReplaceTheFileSaysSo) {
    fs::create_directories(fs::path(std::string(SAVE_FILE_NAME)) / "inside");
    const auto out = play({"salva", "fine", "s"});
    EXPECT_NE(out.find("Cosa devo fare ? salva\n\n- Non riesco a salvare la partita.\n"
                       "\nSei in un bosco sconosciuto.\n"),
              std::string::npos);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

// Whatever VARNO.SIT is now, a restore refuses it without waiting, with the
// game as it was.
void FileServicesTest::expectTurnedAwayAtOnce(const char* name) {
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 4;
    const auto before = game.state;
    if (restoreHadToWait(game)) {
        ADD_FAILURE() << name << ": the restore waited for a writer";
        return;
    }
    EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n") << name;
    EXPECT_EQ(game.state, before) << name;
    // Refused as it is, not for what reading it gave.
    const auto file = readWholeFile(std::string(SAVE_FILE_NAME));
    EXPECT_EQ(file.status, FileContents::Status::FAILED) << name;
    EXPECT_TRUE(file.text.empty()) << name;
}

TEST_F(FileServicesTest, ARestoreTurnsAwayWhatIsNoPlainFileAtOnce) {
    const auto padded = [](std::size_t size) {
        auto text = FIRST_TURN_SAVE;
        text.resize(size, ' ');
        return text;
    };
    const struct {
        const char* name;
        std::function<bool()> make; // false where the machine cannot make it
    } cases[] = {
        {"a FIFO with no writer",
         [] { return ::mkfifo(std::string(SAVE_FILE_NAME).c_str(), 0644) == 0; }},
        {"a directory", [] { return fs::create_directory(std::string(SAVE_FILE_NAME)); }},
        {"a link to an endless device",
         [] {
             fs::create_symlink("/dev/zero", std::string(SAVE_FILE_NAME));
             return true;
         }},
        {"a link to an empty device",
         [] {
             fs::create_symlink("/dev/null", std::string(SAVE_FILE_NAME));
             return true;
         }},
        {"a 60 MiB file",
         [] {
             writeSave(FIRST_TURN_SAVE);
             fs::resize_file(std::string(SAVE_FILE_NAME), 60u << 20);
             return true;
         }},
        {"a save with one byte too many after it",
         [&] {
             writeSave(padded(READ_LIMIT + 1));
             return true;
         }},
        {"a loop of links",
         [] {
             fs::create_symlink(std::string(SAVE_FILE_NAME), "loop");
             fs::create_symlink("loop", std::string(SAVE_FILE_NAME));
             return true;
         }},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(here())) {
            fs::remove_all(entry.path());
        }
        if (!c.make()) {
            ADD_FAILURE() << "cannot make " << c.name;
            continue;
        }
        expectTurnedAwayAtOnce(c.name);
    }

    // The bound itself still takes a save with anything after its numbers.
    fs::remove_all(std::string(SAVE_FILE_NAME));
    writeSave(padded(READ_LIMIT));
    ScriptedConsole console;
    Game game(console, shippedWorld());
    restoreGame(game);
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(game.state.noiseAheadTimer, 49);
}

TEST_F(FileServicesTest, ARestoreTurnsAwayADeviceNodeOfItsOwnAtOnce) {
    if (::mknod(std::string(SAVE_FILE_NAME).c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
        GTEST_SKIP() << "this user may not make device nodes: " << std::strerror(errno);
    }
    expectTurnedAwayAtOnce("a character device of our own");
}

TEST(ReadWholeFile, StopsAtTheBoundEvenWhereTheSizeSaysNothing) {
    // The kernel's own files give their size as 0 and their text only when
    // read, like a file that grows after it was looked at.
    const std::string status = "/proc/self/status";
    if (!fs::exists(status)) {
        GTEST_SKIP() << "no " << status;
    }
    EXPECT_EQ(readWholeFile(status).status, FileContents::Status::READ);
    const auto bounded = readWholeFile(status, 16);
    EXPECT_EQ(bounded.status, FileContents::Status::FAILED);
    EXPECT_EQ(bounded.text, "");
}

TEST_F(FileServicesTest, ASaveThroughLinksWritesTheFileTheyPointTo) {
    const auto name = std::string(SAVE_FILE_NAME);
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // where, what it says
        std::vector<std::string> existing;
        std::string target; // empty: the save fails
    } cases[] = {
        {"a link beside it", {{name, "real.sit"}}, {"real.sit"}, "real.sit"},
        {"a chain of relative links across directories",
         {{name, "sub/hop"}, {"sub/hop", "../other/final.sit"}},
         {"other/final.sit"},
         "other/final.sit"},
        {"an absolute link",
         {{name, (here() / "abs/abs.sit").string()}},
         {"abs/abs.sit"},
         "abs/abs.sit"},
        {"a dangling link", {{name, "sub/new.sit"}}, {"sub/keep"}, "sub/new.sit"},
        {"a dangling chain",
         {{name, "a"}, {"a", "sub/b"}, {"sub/b", "c.sit"}},
         {"sub/keep"},
         "sub/c.sit"},
        {"a loop", {{name, "loop"}, {"loop", name}}, {}, ""},
        {"a link into nowhere", {{name, "missing/dir/x.sit"}}, {}, ""},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(here())) {
            fs::remove_all(entry.path());
        }
        for (const auto& file : c.existing) {
            writeFile(file, "old");
        }
        for (const auto& [where, what] : c.links) {
            if (const auto parent = fs::path(where).parent_path(); !parent.empty()) {
                fs::create_directories(parent);
            }
            fs::create_symlink(what, where);
        }
        const auto before = everythingHere();
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        for (const auto& [where, what] : c.links) {
            ASSERT_TRUE(fs::is_symlink(where)) << c.name << ": " << where;
            EXPECT_EQ(fs::read_symlink(where).string(), what) << c.name;
        }
        auto after = before;
        if (c.target.empty()) {
            EXPECT_EQ(console.output(), "- Non riesco a salvare la partita.\n") << c.name;
        } else {
            EXPECT_EQ(console.output(), "") << c.name;
            EXPECT_EQ(readFile(c.target), formatSavedGame(game.state)) << c.name;
            after.insert(c.target);
            ScriptedConsole laterConsole;
            Game later(laterConsole, shippedWorld());
            restoreGame(later);
            EXPECT_EQ(later.state.currentRoom, 9) << c.name;
        }
        EXPECT_EQ(everythingHere(), after) << c.name;
    }
}

TEST_F(FileServicesTest, ASaveHasTheModeOfAPlainCreate) {
    const struct {
        mode_t umask;
        std::optional<mode_t> existing;
        mode_t expected;
    } cases[] = {
        {022, std::nullopt, 0644},
        {077, std::nullopt, 0600},
        {002, std::nullopt, 0664},
        // Replacing a save keeps what its owner made of it.
        {022, 0640, 0640},
        {077, 0644, 0644},
        {022, 0444, 0444},
    };
    for (const auto& c : cases) {
        UmaskScope scope(c.umask);
        for (const bool throughALink : {false, true}) {
            const std::string file = throughALink ? "target.sit" : std::string(SAVE_FILE_NAME);
            fs::remove(std::string(SAVE_FILE_NAME));
            fs::remove(file);
            if (throughALink) {
                fs::create_symlink(file, std::string(SAVE_FILE_NAME));
            }
            if (c.existing) {
                writeFile(file, "old");
                ::chmod(file.c_str(), *c.existing);
            }
            ScriptedConsole console;
            Game game(console, shippedWorld());
            saveGame(game);
            EXPECT_EQ(console.output(), "");
            EXPECT_EQ(modeOf(file), c.expected)
                << std::oct << "umask " << c.umask << (throughALink ? " through a link" : "");
        }
    }
}

} // namespace
} // namespace bosco
