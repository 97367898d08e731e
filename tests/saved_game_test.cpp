#include "console/FileServices.hpp"
#include "console/ScriptedConsole.hpp"
#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "story/Story.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace bosco {
namespace {

namespace fs = std::filesystem;

// Each test plays in a directory of its own, where VARNO.SIT is the only
// file the game may touch.
class SavedGameTest : public testing::Test {
protected:
    static std::string readSave() {
        std::ifstream in(std::string(SAVE_FILE_NAME), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeSave(std::string_view bytes) {
        std::ofstream(std::string(SAVE_FILE_NAME), std::ios::binary) << bytes;
    }
    std::vector<std::string> filesHere() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(here())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Every name below the test's directory, links not followed.
    std::set<std::string> everythingHere() const {
        std::set<std::string> names;
        std::vector<fs::path> directories{here()};
        while (!directories.empty()) {
            const auto directory = directories.back();
            directories.pop_back();
            for (const auto& entry : fs::directory_iterator(directory)) {
                names.insert(entry.path().lexically_relative(here()).string());
                if (fs::is_directory(fs::symlink_status(entry.path()))) {
                    directories.push_back(entry.path());
                }
            }
        }
        return names;
    }
    const fs::path& here() const { return directory_.path(); }

    // A whole program run: the two title keys, then the commands.
    static std::string play(std::vector<std::string> commands) {
        commands.insert(commands.begin(), {" ", " "});
        ScriptedConsole console(commands);
        EXPECT_EQ(runProgram(console), 0);
        return console.output();
    }

private:
    const PrivateDirectory directory_{
        std::string("save-") + testing::UnitTest::GetInstance()->current_test_info()->name()};
};

const std::string FIRST_TURN_SAVE =
    " 2 \r\n 4 \r\n 7 \r\n 13 \r\n-99 \r\n 26 \r\n-15 \r\n-99 \r\n"
    " 16 \r\n-18 \r\n-17 \r\n-3 \r\n 20 \r\n-16 \r\n-20 \r\n-19 \r\n"
    "-99 \r\n-99 \r\n-99 \r\n-99 \r\n-99 \r\n-24 \r\n-25 \r\n-99 \r\n"
    "-99 \r\n-99 \r\n 31 \r\n-99 \r\n"
    "1,0,49,99,174,0,0,0,0,0,0,0,0,0,0,0\r\n";

TEST_F(SavedGameTest, AFirstTurnSaveByteForByteAndSilently) {
    const auto out = play({"salva", "fine", "s"});
    EXPECT_EQ(readSave(), FIRST_TURN_SAVE);
    EXPECT_NE(out.find("Cosa devo fare ? salva\n\n\nSei in un bosco sconosciuto.\n\n\n"),
              std::string::npos);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

TEST_F(SavedGameTest, ALaterRunPicksUpWhereTheLastSaveLeft) {
    play({"n", "salva", "n", "n", "prendi pala", "salva", "s", "fine", "s"});
    // The second save replaced the first: six event turns had run before it.
    EXPECT_TRUE(readSave().ends_with("\r\n4,0,44,94,169,0,0,0,0,0,0,0,0,0,0,0\r\n"));

    std::vector<std::string> commands{"riprendi", "inventario"};
    for (int i = 0; i < 44; ++i) {
        commands.push_back("guarda");
    }
    commands.insert(commands.end(), {"fine", "s"});
    const auto out = play(commands);
    const std::string_view restoredTurn = "Cosa devo fare ? riprendi\n\n\n"
                                          "Sei in un vicolo cieco. Il sentiero s'interrompe.\n";
    const auto restored = out.find(restoredTurn);
    ASSERT_NE(restored, std::string::npos);
    EXPECT_NE(out.find("Possiedi:\n\n- una pala arrugginita.\n"), std::string::npos);
    // The timer counts on from the restored 44: it comes to 1, and the line
    // shows, in the 43rd turn after the restore, before that turn's prompt.
    const auto noise = out.find("Ho sentito un rumore davanti a me!!!");
    ASSERT_NE(noise, std::string::npos);
    EXPECT_EQ(out.find("Ho sentito un rumore davanti a me!!!", noise + 1), std::string::npos);
    std::size_t prompts = 0;
    for (auto at = out.find("Cosa devo fare ? ", restored + 1); at < noise;
         at = out.find("Cosa devo fare ? ", at + 1)) {
        ++prompts;
    }
    EXPECT_EQ(prompts, 42u);
}

TEST_F(SavedGameTest, TheWolvesComeBackOutOfTheirDen) {
    auto state = GameState::initial(shippedWorld());
    state.currentRoom = 6;
    state.location(28) = 6;
    state.wolfTimer = 4;
    writeSave(formatSavedGame(state));
    const auto out = play({"riprendi", "guarda lupi", "guarda lupi", "guarda lupi", "fine", "s"});
    EXPECT_NE(out.find("Vedo dei lupi famelici.\n\n\nCosa devo fare ? guarda lupi\n\n"
                       "Stanno divorando velocemente la carne.\n"),
              std::string::npos);
    EXPECT_NE(out.find("I lupi tornano dentro la grotta.\n\n\nCosa devo fare ? guarda lupi\n\n"
                       "Stanno tornando dentro la loro tana.\n"),
              std::string::npos);
}

TEST_F(SavedGameTest, TheNumbersCountWhateverSeparatesThem) {
    auto state = GameState::initial(shippedWorld());
    state.currentRoom = 18;
    state.location(2) = CARRIED;
    state.location(17) = -18;
    state.spareTimer = 3;
    state.reservedValues = {1, -2, 3, 4, 5, 6, 7, 8, 9, 32767};
    const auto file = formatSavedGame(state);
    std::string commas;
    for (char c : file) {
        commas += c == '\r' ? ',' : c == '\n' ? ' ' : c;
    }
    std::string spread;
    for (char c : file) {
        spread += c == ',' ? std::string("\r\n") : std::string(1, c);
    }
    for (const auto& layout : {file, commas, spread, file + "1,2,3 and whatever follows"}) {
        const auto parsed = parseSavedGame(layout, shippedWorld());
        ASSERT_TRUE(parsed.has_value()) << layout;
        EXPECT_EQ(*parsed, state);
    }
}

TEST_F(SavedGameTest, ABadFileLeavesTheGameAsItWas) {
    const auto lines = [] {
        std::vector<std::string> result;
        std::istringstream in(FIRST_TURN_SAVE);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line + "\n");
        }
        return result;
    }();
    auto joined = [&lines](std::size_t from, std::size_t to) {
        std::string text;
        for (auto i = from; i < to; ++i) {
            text += lines[i];
        }
        return text;
    };
    auto withLast = [&](std::string_view last) { return joined(0, 28) + std::string(last); };
    const struct {
        const char* name;
        std::optional<std::string> file;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, "- Non trovo nessuna partita salvata."},
        {"empty", "", "- La partita salvata è illeggibile."},
        {"truncated", joined(0, 10), "- La partita salvata è illeggibile."},
        {"one number short", withLast("1,0,49,99,174,0,0,0,0,0,0,0,0,0,0\r\n"),
         "- La partita salvata è illeggibile."},
        {"not numbers", "abc\r\n" + joined(1, 29), "- La partita salvata è illeggibile."},
        {"an empty number", withLast("1,,49,99,174,0,0,0,0,0,0,0,0,0,0,0\r\n"),
         "- La partita salvata è illeggibile."},
        {"a fraction", withLast("1,0,49.5,99,174,0,0,0,0,0,0,0,0,0,0,0\r\n"),
         "- La partita salvata è illeggibile."},
        {"a huge number", withLast("1,0,49,99,174,0,0,0,0,0,0,0,0,0,0,99999999999\r\n"),
         "- La partita salvata è illeggibile."},
        {"beyond 16 bits", withLast("1,0,49,99,174,32768,0,0,0,0,0,0,0,0,0,0\r\n"),
         "- La partita salvata è illeggibile."},
        {"room 0", withLast("0,0,49,99,174,0,0,0,0,0,0,0,0,0,0,0\r\n"),
         "- La partita salvata è illeggibile."},
        {"room 33", withLast("33,0,49,99,174,0,0,0,0,0,0,0,0,0,0,0\r\n"),
         "- La partita salvata è illeggibile."},
        {"location 99", " 99 \r\n" + joined(1, 29), "- La partita salvata è illeggibile."},
        {"location -100", "-100 \r\n" + joined(1, 29), "- La partita salvata è illeggibile."},
    };
    for (const auto& c : cases) {
        fs::remove(std::string(SAVE_FILE_NAME));
        if (c.file) {
            writeSave(*c.file);
        }
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 4;
        game.location(2) = CARRIED;
        const auto before = game.state;
        restoreGame(game);
        EXPECT_EQ(console.output(), std::string(c.message) + "\n") << c.name;
        EXPECT_EQ(game.state, before) << c.name;
    }
}

TEST_F(SavedGameTest, AFileThatCannotBeReadIsUnreadable) {
    fs::create_directory(std::string(SAVE_FILE_NAME));
    ScriptedConsole console;
    Game game(console, shippedWorld());
    restoreGame(game);
    EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n");
}

TEST_F(SavedGameTest, AFailedSaveKeepsThePreviousOneAndLeavesNothingBehind) {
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

TEST_F(SavedGameTest, ASaveThatCannotReplaceTheFileSaysSo) {
    fs::create_directories(fs::path(std::string(SAVE_FILE_NAME)) / "inside");
    const auto out = play({"salva", "fine", "s"});
    EXPECT_NE(out.find("Cosa devo fare ? salva\n\n- Non riesco a salvare la partita.\n"
                       "\nSei in un bosco sconosciuto.\n"),
              std::string::npos);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

TEST_F(SavedGameTest, WithANounTheyAreNonsense) {
    const auto out = play({"salva pala", "load pala", "fine", "s"});
    EXPECT_NE(out.find("salva pala\n\n- Ma non dire scemenze.\n"), std::string::npos);
    EXPECT_NE(out.find("load pala\n\n- Ma non dire scemenze.\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(std::string(SAVE_FILE_NAME)));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, std::string_view bytes) {
    if (const auto parent = fs::path(path).parent_path(); !parent.empty()) {
        fs::create_directories(parent);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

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

TEST_F(SavedGameTest, EveryEdgeStateIsSavedAfterATurnAndRestoredAgain) {
    constexpr int FLOOR = SAVED_VALUE_MIN;
    constexpr int TOP = SAVED_VALUE_MAX;
    const struct {
        const char* name;
        std::function<void(GameState&)> set;
        std::function<void(GameState&)> afterATurn;
        const char* eachTurnPrints;
    } cases[] = {
        {"every timer at the floor rests there",
         [](GameState& s) {
             s.wolfTimer = s.noiseAheadTimer = s.watcherTimer = s.noiseBehindTimer = FLOOR;
             s.spareTimer = FLOOR;
         },
         [](GameState&) {}, "\nT5\n"},
        {"one above the floor comes down to it",
         [](GameState& s) {
             s.wolfTimer = s.noiseAheadTimer = s.watcherTimer = s.noiseBehindTimer = FLOOR + 1;
             s.spareTimer = FLOOR + 1;
         },
         [](GameState& s) {
             s.wolfTimer = s.noiseAheadTimer = s.watcherTimer = s.noiseBehindTimer = FLOOR;
             s.spareTimer = FLOOR;
         },
         "\nT5\n"},
        {"the spare timer below zero fires every turn", [](GameState& s) { s.spareTimer = -1; },
         [](GameState& s) { s.spareTimer = -2; }, "\nT5\n"},
        {"every timer at the top",
         [](GameState& s) {
             s.wolfTimer = s.noiseAheadTimer = s.watcherTimer = s.noiseBehindTimer = TOP;
             s.spareTimer = TOP;
         },
         [](GameState& s) {
             s.wolfTimer = s.noiseAheadTimer = s.watcherTimer = s.noiseBehindTimer = TOP - 1;
             s.spareTimer = TOP - 1;
         },
         "\nT5\n"},
        {"the reserved values at both ends",
         [](GameState& s) { s.reservedValues = {FLOOR, TOP, -1, 1, 0, FLOOR, TOP, FLOOR, TOP, 0}; },
         [](GameState&) {}, ""},
        {"locations and room at their ends",
         [](GameState& s) {
             s.currentRoom = shippedWorld().roomCount();
             s.location(1) = OUT_OF_PLAY;
             s.location(2) = MAX_ROOMS;
             s.location(3) = -MAX_ROOMS;
             s.location(4) = CARRIED;
         },
         [](GameState&) {}, ""},
    };
    for (const auto& c : cases) {
        auto start = GameState::initial(shippedWorld());
        start.currentRoom = 1;
        start.noiseAheadTimer = start.watcherTimer = start.noiseBehindTimer = 0;
        c.set(start);
        auto expected = start;
        c.afterATurn(expected);
        writeSave(formatSavedGame(start));

        ScriptedConsole console;
        Game game(console, shippedWorld());
        restoreGame(game);
        ASSERT_EQ(game.state, start) << c.name;
        runEndOfTurnEvents(game);
        saveGame(game);
        EXPECT_EQ(console.output(), c.eachTurnPrints) << c.name;
        EXPECT_EQ(game.state, expected) << c.name;

        ScriptedConsole laterConsole;
        Game later(laterConsole, shippedWorld());
        restoreGame(later);
        EXPECT_EQ(laterConsole.output(), "") << c.name;
        EXPECT_EQ(later.state, expected) << c.name;
        runEndOfTurnEvents(later);
        EXPECT_EQ(laterConsole.output(), c.eachTurnPrints) << c.name;
    }
}

TEST_F(SavedGameTest, ARestoreTurnsAwayWhatIsNoPlainFileAtOnce) {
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
        {"a character device of our own",
         [] {
             return ::mknod(std::string(SAVE_FILE_NAME).c_str(), S_IFCHR | 0644, makedev(1, 5)) ==
                    0;
         }},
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
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 4;
        const auto before = game.state;
        if (restoreHadToWait(game)) {
            ADD_FAILURE() << c.name << ": the restore waited for a writer";
            continue;
        }
        EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n") << c.name;
        EXPECT_EQ(game.state, before) << c.name;
        // Refused as it is, not for what reading it gave.
        const auto file = readWholeFile(std::string(SAVE_FILE_NAME));
        EXPECT_EQ(file.status, FileContents::Status::FAILED) << c.name;
        EXPECT_TRUE(file.text.empty()) << c.name;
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

TEST_F(SavedGameTest, ASaveThroughLinksWritesTheFileTheyPointTo) {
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

TEST_F(SavedGameTest, ASaveHasTheModeOfAPlainCreate) {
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
