#include "console/FileServices.hpp"
#include "model/SavedGame.hpp"
#include "platform/posix/FileSync.hpp"
#include "support/ScriptedConsole.hpp"

#include "PosixSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <sched.h>
#include <sstream>
#include <string_view>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace bosco {
namespace {

// What `body` says when it runs in a process of its own (as another user, or
// with mounts of its own), and how that process ended: -1 where there was no
// process. A body may end its process itself with a status of its own.
struct ProcessSaid {
    int status = -1;
    std::string said;
};

ProcessSaid saidInAProcessOfItsOwn(const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    if (child == 0) {
        ::close(out[0]);
        const auto said = body();
        ::_exit(::write(out[1], said.data(), said.size()) == static_cast<ssize_t>(said.size())
                    ? 0
                    : 101);
    }
    ::close(out[1]);
    ProcessSaid result;
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        result.said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    // Only this child: waiting for any would take another's end for its own.
    ::waitpid(child, &result.status, 0);
    return result;
}

namespace fs = std::filesystem;

// The save on disk: what the game writes where, and what it refuses to read.
class FileServicesTest : public SaveDirectoryTest {
protected:
    void expectTurnedAwayAtOnce(const char* name);
};

// Permission bits with set-id and sticky bits, without the file's kind. It follows links, so
// asking for a link's name gives the mode of the file behind it.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// What the game saves in the room `room`.
std::string saveOfRoom(int room) {
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = room;
    return formatSavedGame(game.state);
}

// Sets the umask for as long as it lives.
class UmaskScope {
public:
    // umask can be read only by setting it, so one call both sets the new mask and yields the old
    // one for the destructor.
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    UmaskScope(const UmaskScope&) = delete;
    // A copy would put the old mask back a second time, perhaps while another scope is still in
    // force.
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Restores the game, and tells whether the restore had to be freed from
// waiting on a FIFO: a writer turns up after a while, so a restore that
// blocks fails the test instead of hanging it.
bool restoreHadToWait(Game& game) {
    // Both flags are shared between this thread and the rescuer, hence atomic. The rescuer runs
    // until done is set, so a restore that returns at once costs the test about one sleep of 10
    // ms.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread rescuer([&] {
        // Two seconds are far more than a refusal needs; a restore still running after that counts
        // as one that waited, whatever kept it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < deadline) {
                continue;
            }
            rescued = true;
            // Without O_NONBLOCK the rescuer would itself wait when no reader has the FIFO open;
            // with it the open fails and is tried again 10 ms later, until the restore is done.
            // Opening and closing as a writer lets a blocked open go on and gives a blocked read
            // its end of file.
            const int fd = ::open(std::string(SAVE_FILE_NAME).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    });
    restoreGame(game);
    // Set only after the restore has returned, as it is what ends the rescuer's loop. The join
    // must come before rescued is read and before the flags go out of scope, since the thread
    // refers to them.
    done = true;
    rescuer.join();
    return rescued;
}

TEST_F(FileServicesTest, AFileThatCannotBeReadIsUnreadable) {
    // A directory under the save's name cannot be read as a file by anyone; a file without read
    // permission would still open for root.
    fs::create_directory(std::string(SAVE_FILE_NAME));
    ScriptedConsole console;
    Game game(console, shippedWorld());
    restoreGame(game);
    EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n");
}

TEST_F(FileServicesTest, AFailedSaveKeepsThePreviousOneAndLeavesNothingBehind) {
    writeSave(FIRST_TURN_SAVE);
    // The file size limit makes the write of the new save fail half way;
    // the save itself keeps the limit's signal from ending the program.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard one stays, so a user who is not root can raise the
    // limit again after the save. That happens before the checks, because the limit holds for
    // whatever the process writes, a test report included.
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
    // The save's own name alone: a half-written temporary file would show up here as a second
    // entry.
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

TEST_F(FileServicesTest, ASaveThatCannotReplaceTheFileSaysSo) {
    // A file cannot be renamed over a directory, and the entry inside keeps the directory from
    // being taken away as an empty one.
    fs::create_directories(fs::path(std::string(SAVE_FILE_NAME)) / "inside");
    // A whole game is played here, so the answer is seen as the player sees it: the refusal, then
    // the room again, which shows that the game goes on after a failed save.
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
    // A copy taken before the restore, so that a refusal that had already changed part of the
    // state would be noticed.
    const auto before = game.state;
    // The direct read further down has no rescuer beside it, so after a restore that waited the
    // check ends here instead of risking a hang on the same FIFO.
    if (restoreHadToWait(game)) {
        ADD_FAILURE() << name << ": the restore waited for a writer";
        return;
    }
    EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n") << name;
    EXPECT_EQ(game.state, before) << name;
    // Refused as it is, not for what reading it gave.
    const auto file = readWholeFile(std::string(SAVE_FILE_NAME));
    // A text that was read and then found to be no save would give the player the same message;
    // the status and the empty text tell the two apart.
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
        {"a save with a second name",
         [] {
             writeFile("twin.sit", FIRST_TURN_SAVE);
             fs::create_hard_link("twin.sit", std::string(SAVE_FILE_NAME));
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
    // Making a device node takes a privilege that an ordinary user lacks, so the test is skipped
    // there. The node lies under the save's own name, so a check that looked at links alone would
    // miss it.
    if (::mknod(std::string(SAVE_FILE_NAME).c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
        GTEST_SKIP() << "this user may not make device nodes: " << std::strerror(errno);
    }
    expectTurnedAwayAtOnce("a character device of our own");
}

TEST(ReadWholeFile, StopsAtTheBoundEvenWhereTheSizeSaysNothing) {
    // The kernel's own files give their size as 0 and their text only when
    // read, like a file that grows after it was looked at. The process is
    // named by its number, not through the link /proc/self, which a sandbox
    // may show as a stranger's.
    const std::string status = "/proc/" + std::to_string(::getpid()) + "/status";
    if (!fs::exists(status)) {
        GTEST_SKIP() << "no " << status;
    }
    EXPECT_EQ(readWholeFile(status).status, FileContents::Status::READ);
    const auto bounded = readWholeFile(status, 16);
    EXPECT_EQ(bounded.status, FileContents::Status::FAILED);
    EXPECT_EQ(bounded.text, "");
}

// A name as long as a directory's name may be.
const std::string LONG_DIRECTORY(200, 'd');

// A relative link is read from the directory it lies in, not from the game's. In the dangling
// chain VARNO.SIT says a, a says sub/b, and sub/b says c.sit, which gives sub/c.sit. The long link
// has 200 + 1 + 200 + 9 = 410 bytes, which a buffer of 256 would cut short.
TEST_F(FileServicesTest, ASaveThroughLinksWritesTheFileTheyPointTo) {
    const auto name = std::string(SAVE_FILE_NAME);
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // where, what it says
        // Files laid out before the links. Where the target is to be missing, sub/keep is there to
        // give it a directory, as a save does not make directories: the link into nowhere fails
        // for want of one.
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
        {"an absolute link after a relative one",
         {{name, "sub/hop"}, {"sub/hop", (here() / "abs/after.sit").string()}},
         {"abs/after.sit"},
         "abs/after.sit"},
        {"a link of more than 256 bytes",
         {{name, LONG_DIRECTORY + "/" + LONG_DIRECTORY + "/long.sit"}},
         {LONG_DIRECTORY + "/" + LONG_DIRECTORY + "/long.sit"},
         LONG_DIRECTORY + "/" + LONG_DIRECTORY + "/long.sit"},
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
            // create_symlink takes the text of the link first and its place second, the reverse of
            // the pair's order. The target need not exist, so loops and dangling links can be made
            // this way.
            fs::create_symlink(what, where);
        }
        const auto before = everythingHere();
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        for (const auto& [where, what] : c.links) {
            // Renaming the new file over the link, not over its target, would leave a plain file
            // here. This is an ASSERT because read_symlink throws on what is no link.
            ASSERT_TRUE(fs::is_symlink(where)) << c.name << ": " << where;
            EXPECT_EQ(fs::read_symlink(where).string(), what) << c.name;
        }
        auto after = before;
        if (c.target.empty()) {
            EXPECT_EQ(console.output(), "- Non riesco a salvare la partita.\n") << c.name;
        } else {
            EXPECT_EQ(console.output(), "") << c.name;
            EXPECT_EQ(readFile(c.target), formatSavedGame(game.state)) << c.name;
            // The names are a set, so adding a target that was there before changes nothing, and
            // one line serves both replacing and creating. A temporary file left in any of the
            // directories would make the sets differ.
            after.insert(c.target);
            // A second game restores through the same links, which shows that both ways end at the
            // same file.
            ScriptedConsole laterConsole;
            Game later(laterConsole, shippedWorld());
            restoreGame(later);
            EXPECT_EQ(later.state.currentRoom, 9) << c.name;
        }
        EXPECT_EQ(everythingHere(), after) << c.name;
    }
}

// A plain create asks for 0666 and the umask takes its bits away: 022 leaves 0644, 077 leaves 0600
// and 002 leaves 0664. Where a file is replaced, its old mode wins over the umask: under 077 a
// file of 0644 stays 0644.
TEST_F(FileServicesTest, ASaveHasTheModeOfAPlainCreate) {
    const struct {
        mode_t umask;
        // No value means that there is no file yet, and so no mode to keep.
        std::optional<mode_t> existing;
        mode_t expected;
    } cases[] = {
        {022, std::nullopt, 0644},
        {077, std::nullopt, 0600},
        {002, std::nullopt, 0664},
        // Replacing a save keeps what its owner made of it.
        {022, 0640, 0640},
        {077, 0644, 0644},
        // Root may write a read-only file, as a plain write may; anyone else
        // is refused (the table of save targets).
        {022, 0444, 0444},
    };
    for (const auto& c : cases) {
        // An empty optional is not equal to 0444, so only the read-only row is left out for a user
        // who is not root.
        if (c.existing == 0444 && ::geteuid() != 0) {
            continue;
        }
        UmaskScope scope(c.umask);
        for (const bool throughALink : {false, true}) {
            const std::string file = throughALink ? "target.sit" : std::string(SAVE_FILE_NAME);
            // Both names are cleared, as the round before left its files. remove takes the link
            // and not its target, and it is no error when the name is already gone, as on the
            // direct round, where both names are the same.
            fs::remove(std::string(SAVE_FILE_NAME));
            fs::remove(file);
            if (throughALink) {
                fs::create_symlink(file, std::string(SAVE_FILE_NAME));
            }
            // The mode is set by a chmod after the write, since the umask would take bits from a
            // mode given at creation but leaves chmod alone.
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

// ---- What the disk holds while a save is made durable -------------------

struct AtSync {
    // Syncs of anything that is not a directory, which here means the new save's text.
    int calls = 0;
    // What the save's name held while the new text was being synced; it must still be the old
    // save.
    std::string oldSave;
    // The bytes in the file being synced, read through the descriptor, so its temporary name need
    // not be known.
    std::string synced;
    // The syncs of the directory after the file's, and the save it held.
    int directoryCalls = 0;
    std::string saveInTheDirectory;
};
AtSync atSync;

int lookAtTheDisk(int fd) {
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    if (S_ISDIR(info.st_mode)) {
        ++atSync.directoryCalls;
        // One sync of the file must already be counted; 0 here would mean that a new name could
        // outlive a power cut without its text.
        EXPECT_EQ(atSync.calls, 1) << "the directory was synced before the file";
        atSync.saveInTheDirectory = readFile(std::string(SAVE_FILE_NAME));
        return ::fsync(fd);
    }
    ++atSync.calls;
    atSync.oldSave = readFile(std::string(SAVE_FILE_NAME));
    char buffer[4096];
    // pread starts at byte 0 without moving the descriptor's own position, which the save may
    // still count on. A read that fails gives an empty text and so fails the comparison in the
    // test. A save of more than 4096 bytes would be compared cut short.
    const auto got = ::pread(fd, buffer, sizeof buffer, 0);
    atSync.synced.assign(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    return ::fsync(fd);
}

// Puts a function of the test in the place of a system call of the save
// (fsync, openat, renameat2) for as long as it lives.
template <auto& seam> class StandIn {
public:
    using Call = std::remove_reference_t<decltype(seam)>;
    explicit StandIn(Call standIn) : previous_(seam) { seam = standIn; }
    ~StandIn() { seam = previous_; }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    Call previous_;
};
using SyncStandIn = StandIn<syncFile>;

TEST_F(FileServicesTest, TheNewSaveIsOnTheDiskBeforeItTakesTheOldOnesPlace) {
    writeSave(FIRST_TURN_SAVE);
    atSync = {};
    const SyncStandIn standIn(lookAtTheDisk);
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 9;
    saveGame(game);
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(atSync.calls, 1);
    EXPECT_EQ(atSync.oldSave, FIRST_TURN_SAVE) << "the old save went before the new one was safe";
    // The text is complete at its sync; bytes written after it would be missing here, though the
    // final file had them.
    EXPECT_EQ(atSync.synced, formatSavedGame(game.state));
    EXPECT_EQ(readSave(), formatSavedGame(game.state));
    // A power cut after the answer finds the new name in the directory.
    EXPECT_EQ(atSync.directoryCalls, 1);
    EXPECT_EQ(atSync.saveInTheDirectory, formatSavedGame(game.state))
        << "the directory was synced before the new save took its place";
}

// Whether the system and the folder's file system can exchange two names;
// where they cannot, a save renames its new file onto the old one, which is
// then gone.
bool namesCanBeExchanged() {
    writeFile("exchange.a", "a");
    writeFile("exchange.b", "b");
    const bool exchanged = exchangeFiles(AT_FDCWD, "exchange.a", AT_FDCWD, "exchange.b") == 0;
    fs::remove("exchange.a");
    fs::remove("exchange.b");
    return exchanged;
}

// The sync of a directory fails with this error; a file's goes on.
int directorySyncError = 0;
int failADirectorysSync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = directorySyncError;
        return -1;
    }
    return ::fsync(fd);
}

// A save whose new name cannot be made durable has not been made: the old
// save, or none, is what stays. Only where no two names can be exchanged is
// the old save gone already, and the new text stays in its place.
TEST_F(FileServicesTest, ASaveWhoseDirectoryCannotBeSyncedKeepsWhatWasThere) {
    for (const bool firstSave : {true, false}) {
        fs::remove(std::string(SAVE_FILE_NAME));
        if (!firstSave) {
            writeSave(FIRST_TURN_SAVE);
        }
        directorySyncError = EIO;
        const SyncStandIn standIn(failADirectorysSync);
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        EXPECT_EQ(console.output(), "- Non riesco a salvare la partita.\n") << firstSave;
        if (firstSave) {
            EXPECT_EQ(filesHere(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(readSave(),
                      namesCanBeExchanged() ? FIRST_TURN_SAVE : formatSavedGame(game.state));
            EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
        }
    }
}

// A file system that cannot sync a directory says so with EINVAL or ENOTSUP:
// nothing to sync there, and the save stands. Any other failure is one.
TEST_F(FileServicesTest, ADirectoryThatHasNothingToSyncIsNoFailedSave) {
    const struct {
        int error;
        bool saved;
    } cases[] = {{EINVAL, true}, {ENOTSUP, true}, {ENOSPC, false}, {EROFS, false}};
    for (const auto& c : cases) {
        for (const bool firstSave : {true, false}) {
            fs::remove(std::string(SAVE_FILE_NAME));
            if (!firstSave) {
                writeSave(FIRST_TURN_SAVE);
            }
            directorySyncError = c.error;
            const SyncStandIn standIn(failADirectorysSync);
            ScriptedConsole console;
            Game game(console, shippedWorld());
            game.state.currentRoom = 9;
            saveGame(game);
            const auto what = std::string(std::strerror(c.error)) + (firstSave ? ", first" : "");
            EXPECT_EQ(console.output(), c.saved ? "" : "- Non riesco a salvare la partita.\n")
                << what;
            if (c.saved || !firstSave) {
                EXPECT_EQ(readSave(), c.saved || !namesCanBeExchanged()
                                          ? formatSavedGame(game.state)
                                          : FIRST_TURN_SAVE)
                    << what;
                EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"}) << what;
            } else {
                EXPECT_EQ(filesHere(), std::vector<std::string>{}) << what;
            }
        }
    }
}

// The temporary file of a save that a SIGKILL or a power cut cut short goes
// with the player's next save; another user's, or one a running save holds,
// stays.
TEST_F(FileServicesTest, ASaveRemovesTheTemporaryFilesOfEarlierOnesThatWereCutShort) {
    writeFile(".bosco-0badc0de", "half a save");
    writeFile(".bosco-notmine1", "another user's");
    const bool byRoot = ::geteuid() == 0;
    if (byRoot) {
        ASSERT_EQ(::chown(".bosco-notmine1", 4343, 4343), 0);
    }
    const int held = ::open(".bosco-heldheld", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);
    // Held as a running game holds it, whichever of the two locks it takes.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ScriptedConsole console;
    Game game(console, shippedWorld());
    saveGame(game);
    ::close(held);
    EXPECT_EQ(console.output(), "");
    std::vector<std::string> expected{".bosco-heldheld", "VARNO.SIT"};
    if (byRoot) {
        expected.insert(expected.begin() + 1, ".bosco-notmine1");
    }
    auto files = filesHere();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
}

// The names the save's temporary files are made under, where the file
// system refuses a file with no name (O_TMPFILE), as vfat and many network
// and FUSE file systems do.
std::vector<std::string> namesMade;

int refuseAFileWithNoName(int directory, const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if ((flags & O_CREAT) != 0) {
        namesMade.emplace_back(name);
    }
    return ::openat(directory, name, flags, mode);
}

// A later save finds what an earlier one left under the names a save to the
// same file takes, without reading the folder: here the name an earlier save
// used, as a power cut right after an exchange leaves the old save there.
// A name of the same beginning and another length is the player's own.
TEST_F(FileServicesTest, ASaveRemovesWhatAnEarlierSaveLeftUnderItsNames) {
    writeSave(FIRST_TURN_SAVE);
    writeFile(".bosco-notes", "the player's own");
    writeFile(".bosco-notes.txt", "the player's own");
    namesMade.clear();
    {
        const StandIn<openFile> standIn(refuseAFileWithNoName);
        ScriptedConsole console;
        Game game(console, shippedWorld());
        saveGame(game);
        ASSERT_EQ(console.output(), "");
    }
    ASSERT_EQ(namesMade.size(), 1u);
    writeFile(namesMade.front(), FIRST_TURN_SAVE);
    for (const bool aFileWithNoName : {true, false}) {
        const StandIn<openFile> standIn(aFileWithNoName ? openFile : refuseAFileWithNoName);
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        EXPECT_EQ(console.output(), "");
        EXPECT_EQ(readSave(), saveOfRoom(9));
        auto files = filesHere();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files,
                  (std::vector<std::string>{".bosco-notes", ".bosco-notes.txt", "VARNO.SIT"}))
            << (aFileWithNoName ? "with" : "without") << " a file with no name";
        writeFile(namesMade.front(), FIRST_TURN_SAVE);
    }
}

// Where a file system's locks fail (as over some network file systems), a
// save's temporary name may be taken for a leftover and given to another
// game's file: the save neither puts that file in its target's place nor
// removes it, and tries again.
TEST_F(FileServicesTest, ASaveWhoseTemporaryNameIsAnotherGamesNowTriesAgain) {
    writeSave(FIRST_TURN_SAVE);
    namesMade.clear();
    static int held = -1;
    const StandIn<openFile> open(refuseAFileWithNoName);
    const SyncStandIn standIn([](int fd) {
        struct stat info {};
        if (held < 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            writeFile("third.sit", "a third game's save, being written");
            held = ::open("third.sit", O_RDWR | O_CLOEXEC);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            EXPECT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);
            EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            fs::rename("third.sit", namesMade.back());
        }
        return ::fsync(fd);
    });
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 9;
    saveGame(game);
    ASSERT_GE(held, 0);
    const auto taken = namesMade.front();
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(readSave(), saveOfRoom(9));
    EXPECT_EQ(readFile(taken), "a third game's save, being written");
    auto files = filesHere();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{taken, "VARNO.SIT"}));
    ::close(held);
    held = -1;
}

// The temporary files of earlier versions, VARNO.SIT.tmp and six characters,
// held no lock: the first save of a run removes those of the player's that
// nobody has written for a while, and no other file.
TEST_F(FileServicesTest, TheFirstSaveOfARunRemovesWhatEarlierVersionsLeft) {
    const auto aWhileAgo = [](const std::string& path) {
        const timespec times[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    };
    for (const char* left : {"VARNO.SIT.tmpAb12Cd", "VARNO.SIT.tmpXXXXXX"}) {
        writeFile(left, "half a save");
        aWhileAgo(left);
    }
    writeFile("VARNO.SIT.tmp9Zz9Zz", "half a save, just written: a game of the earlier kind");
    for (const char* other : {"VARNO.SIT.tmp12345", "VARNO.SIT.tmp1234567", "VARNO.SIT.old123456",
                              "OTHER.SIT.tmpAb12Cd"}) {
        writeFile(other, "the player's own");
        aWhileAgo(other);
    }
    std::vector<std::string> expected{"OTHER.SIT.tmpAb12Cd",  "VARNO.SIT",
                                      "VARNO.SIT.old123456",  "VARNO.SIT.tmp12345",
                                      "VARNO.SIT.tmp1234567", "VARNO.SIT.tmp9Zz9Zz"};
    if (::geteuid() == 0) {
        writeFile("VARNO.SIT.tmpNotOur", "another user's");
        aWhileAgo("VARNO.SIT.tmpNotOur");
        ASSERT_EQ(::chown("VARNO.SIT.tmpNotOur", 4343, 4343), 0);
        expected.push_back("VARNO.SIT.tmpNotOur");
    }
    // The sweep is the first of each folder, as a run's first save: a
    // directory of another test in between.
    {
        const PrivateDirectory elsewhere("TheFirstSaveOfARunElsewhere");
        ScriptedConsole console;
        Game game(console, shippedWorld());
        saveGame(game);
    }
    ScriptedConsole console;
    Game game(console, shippedWorld());
    saveGame(game);
    EXPECT_EQ(console.output(), "");
    auto files = filesHere();
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

int refuseTheExchange(int, const char*, int, const char*) {
    errno = EINVAL;
    return -1;
}

// Where the file system cannot exchange two names, or make a file with no
// name, or neither, as vfat and network and FUSE file systems cannot: a first
// save, then saves that replace it, directly and through a link, each on the
// disk before it takes the old one's place, and each leaving its text under
// its name and nothing beside it.
TEST_F(FileServicesTest, ASaveIsWholeWhateverTheFileSystemCannotDo) {
    const auto name = std::string(SAVE_FILE_NAME);
    const struct {
        const char* name;
        bool exchange;
        bool fileWithNoName;
    } cases[] = {
        {"no exchange", false, true},
        {"no file with no name", true, false},
        {"neither", false, false},
    };
    for (const auto& c : cases) {
        const StandIn<exchangeFiles> exchange(c.exchange ? exchangeFiles : refuseTheExchange);
        const StandIn<openFile> open(c.fileWithNoName ? openFile : refuseAFileWithNoName);
        for (const bool throughALink : {false, true}) {
            for (const auto& entry : fs::directory_iterator(here())) {
                fs::remove_all(entry.path());
            }
            const std::string file = throughALink ? "target.sit" : name;
            if (throughALink) {
                fs::create_symlink(file, name);
            }
            const auto what = std::string(c.name) + (throughALink ? ", through a link" : "");
            for (const int room : {4, 7, 9}) {
                atSync = {};
                const SyncStandIn standIn(lookAtTheDisk);
                ScriptedConsole console;
                Game game(console, shippedWorld());
                game.state.currentRoom = room;
                saveGame(game);
                EXPECT_EQ(console.output(), "") << what << ", room " << room;
                EXPECT_EQ(readFile(file), saveOfRoom(room)) << what << ", room " << room;
                EXPECT_EQ(atSync.synced, saveOfRoom(room)) << what << ", room " << room;
                EXPECT_EQ(atSync.saveInTheDirectory, saveOfRoom(room)) << what << ", room " << room;
                if (room != 4) {
                    EXPECT_EQ(atSync.oldSave, saveOfRoom(room == 7 ? 4 : 7))
                        << what << ", room " << room << ": the old save went first";
                }
                if (room == 4) {
                    ::chmod(file.c_str(), 0640);
                }
                EXPECT_EQ(modeOf(file), 0640) << what << ", room " << room;
                auto files = filesHere();
                std::sort(files.begin(), files.end());
                const auto expected = throughALink ? std::vector<std::string>{name, file}
                                                   : std::vector<std::string>{name};
                EXPECT_EQ(files, expected) << what << ", room " << room;
            }
        }
    }
}

// A save through a link to one of the kernel's files (/proc/self/comm, the
// name of the game's own process) is refused before it writes there.
TEST_F(FileServicesTest, ASaveThroughALinkToAKernelFileLeavesItAsItWas) {
    const std::string comm = "/proc/self/comm";
    if (!fs::exists(comm)) {
        GTEST_SKIP() << "no " << comm;
    }
    const auto before = readFile(comm);
    fs::create_symlink(comm, std::string(SAVE_FILE_NAME));
    ScriptedConsole console;
    Game game(console, shippedWorld());
    saveGame(game);
    const auto after = readFile(comm);
    if (after != before) {
        writeFile(comm, before);
    }
    EXPECT_EQ(console.output(), "- Non riesco a salvare la partita.\n");
    EXPECT_EQ(after, before);
}

// A pause between the look at VARNO.SIT and its open, so that another
// game's save lands there more often than by chance.
int pauseAtTheOpen(int directory, const char* name, int flags, mode_t mode) {
    if (std::string_view(name) == SAVE_FILE_NAME && (flags & O_PATH) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return ::openat(directory, name, flags, mode);
}

// The same, and no file with no name: named temporary files, which the
// games take for leftovers of one another's when they are not held.
int pauseAtTheOpenWithNoFileWithNoName(int directory, const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return pauseAtTheOpen(directory, name, flags, mode);
}

// Games saving and restoring in one folder at once, half of them with named
// temporary files: each looks again where another's save landed between two
// of its steps, and none is refused.
TEST_F(FileServicesTest, GamesSavingInOneFolderAtOnceAreNeverRefused) {
    constexpr int GAMES = 8;
    constexpr int ROUNDS = 100;
    writeSave(FIRST_TURN_SAVE);
    std::vector<pid_t> games;
    for (int g = 0; g < GAMES; ++g) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            openFile = g % 2 == 0 ? pauseAtTheOpen : pauseAtTheOpenWithNoFileWithNoName;
            int refused = 0;
            for (int round = 0; round < ROUNDS; ++round) {
                ScriptedConsole console;
                Game game(console, shippedWorld());
                game.state.currentRoom = 4 + g;
                saveGame(game);
                restoreGame(game);
                refused += console.output().empty() ? 0 : 1;
            }
            ::_exit(std::min(refused, 100));
        }
        games.push_back(child);
    }
    for (const pid_t game : games) {
        int status = 0;
        ::waitpid(game, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves or restores refused";
    }
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

// A full disk may show only when the text is made durable.
TEST_F(FileServicesTest, ASyncThatFailsKeepsThePreviousSaveAndLeavesNothingBehind) {
    writeSave(FIRST_TURN_SAVE);
    // Sets errno and returns -1 as the real call does. The file's own sync fails, so the save has
    // to stop before it touches the old one and remove its temporary file.
    const SyncStandIn standIn([](int) {
        errno = ENOSPC;
        return -1;
    });
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 9;
    saveGame(game);
    EXPECT_EQ(console.output(), "- Non riesco a salvare la partita.\n");
    EXPECT_EQ(readSave(), FIRST_TURN_SAVE);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

// ---- The save's file replaced between the look and the open ------------

// What the stand-in for openat does, once, when the save or the restore
// opens VARNO.SIT itself after looking at it.
struct AtTheOpen {
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};
    int fails = 0; // the error of the open itself, none when 0
    bool done = false;
};
AtTheOpen atTheOpen;

int meddleAtTheOpen(int directory, const char* name, int flags, mode_t mode) {
    if (atTheOpen.done || std::string_view(name) != SAVE_FILE_NAME || (flags & O_PATH) != 0) {
        return ::openat(directory, name, flags, mode);
    }
    atTheOpen.done = true;
    if (atTheOpen.fails != 0) {
        errno = atTheOpen.fails;
        return -1;
    }
    atTheOpen.before();
    const int fd = ::openat(directory, name, flags, mode);
    const int error = errno;
    atTheOpen.after();
    errno = error;
    return fd;
}

// Another game's save, a network file system that lost track of the file:
// whatever is found between the look and the open, a save and a restore
// look again and answer for what is there then, never falsely.
TEST_F(FileServicesTest, AFileReplacedBetweenTheLookAndTheOpenIsLookedAtAgain) {
    const auto name = std::string(SAVE_FILE_NAME);
    const struct {
        const char* name;
        AtTheOpen meddling;
        int restoredRoom; // 0: refused as damaged
        bool saved;
    } cases[] = {
        {"another game's save put in its place", {[&] { fs::rename("other.sit", name); }}, 7, true},
        {"another game's save put in its place right after the open",
         {[] {}, [&] { fs::rename("other.sit", name); }},
         7,
         true},
        {"the name gone for a moment",
         {[&] { fs::rename(name, "aside.sit"); }, [&] { fs::rename("aside.sit", name); }},
         4,
         true},
        {"a file system that lost track of the file", {.fails = ESTALE}, 4, true},
        // What was looked at had one name; what is opened must be that file.
        {"a file with a second name put in its place",
         {[&] {
             fs::create_hard_link("elsewhere.sit", "twin.sit");
             fs::rename("twin.sit", name);
         }},
         0,
         false},
    };
    for (const auto& c : cases) {
        for (const bool saving : {false, true}) {
            for (const auto& entry : fs::directory_iterator(here())) {
                fs::remove_all(entry.path());
            }
            writeSave(saveOfRoom(4));
            writeFile("other.sit", saveOfRoom(7));
            writeFile("elsewhere.sit", saveOfRoom(7));
            atTheOpen = c.meddling;
            const StandIn<openFile> standIn(meddleAtTheOpen);
            ScriptedConsole console;
            Game game(console, shippedWorld());
            game.state.currentRoom = 9;
            const auto what = std::string(c.name) + (saving ? ", saving" : ", restoring");
            if (saving) {
                saveGame(game);
                EXPECT_EQ(console.output(), c.saved ? "" : "- Non riesco a salvare la partita.\n")
                    << what;
            } else {
                restoreGame(game);
                EXPECT_EQ(console.output(),
                          c.restoredRoom != 0 ? "" : "- La partita salvata è illeggibile.\n")
                    << what;
                EXPECT_EQ(game.state.currentRoom, c.restoredRoom != 0 ? c.restoredRoom : 9) << what;
            }
            EXPECT_TRUE(atTheOpen.done) << what << ": the name was never opened";
            if (saving && c.saved) {
                EXPECT_EQ(readSave(), saveOfRoom(9)) << what;
            }
            EXPECT_EQ(readFile("elsewhere.sit"), saveOfRoom(7)) << what;
            for (const auto& file : filesHere()) {
                EXPECT_TRUE(file == name || file.ends_with(".sit")) << what << ": " << file;
            }
        }
    }
}

// ---- Where the target lies ------------------------------------------------

TEST_F(FileServicesTest, ATargetOnAnotherFileSystemGetsItsNewFileBesideIt) {
    // The suite's private directories lie on one file system, a tmpfs on
    // another; a new file made beside the link could not be renamed there.
    std::string elsewhere = "/dev/shm/bosco-elsewhere-XXXXXX";
    // mkdtemp writes the name it chose over the X's, which is why it is given the string's own
    // buffer.
    if (::mkdtemp(elsewhere.data()) == nullptr) {
        GTEST_SKIP() << "no /dev/shm to write in: " << std::strerror(errno);
    }
    // Lies outside the private directory and so is removed here. A destructor does it because the
    // skip below, like an exception, leaves the test early.
    const struct Removal {
        std::string path;
        ~Removal() { fs::remove_all(path); }
    } removal{elsewhere};
    struct stat there {};
    struct stat local {};
    ASSERT_EQ(::stat(elsewhere.c_str(), &there), 0);
    ASSERT_EQ(::stat(here().c_str(), &local), 0);
    // Equal device numbers mean one file system, where a rename from beside the link would work
    // and the test would prove nothing.
    if (there.st_dev == local.st_dev) {
        GTEST_SKIP() << "/dev/shm lies on the same file system as " << here();
    }
    const auto target = elsewhere + "/far.sit";
    fs::create_symlink(target, std::string(SAVE_FILE_NAME));
    for (const bool existing : {true, false}) {
        fs::remove(target);
        if (existing) {
            writeFile(target, FIRST_TURN_SAVE);
        }
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        EXPECT_EQ(console.output(), "") << (existing ? "replacing" : "creating");
        EXPECT_EQ(readFile(target), formatSavedGame(game.state));
        // Only the link itself: the temporary file was not left, as a copy would leave it, on the
        // link's side. The listing below asks the same of the target's side.
        EXPECT_EQ(everythingHere(), std::set<std::string>{"VARNO.SIT"});
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(elsewhere)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"far.sit"});
    }
}

// Opening a FIFO to read is enough to let a waiting writer go, even if nothing is read and the
// restore still refuses. So the restore has to learn the kind of file before it opens it.
TEST_F(FileServicesTest, ARestoreLeavesTheWriterOfAFifoWaiting) {
    const auto name = std::string(SAVE_FILE_NAME);
    ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    std::atomic<bool> writerLetGo{false};
    std::thread writer([&] {
        // Waits in the open until someone opens the FIFO for reading.
        const int fd = ::open(name.c_str(), O_WRONLY);
        writerLetGo = true;
        if (fd >= 0) {
            ::close(fd);
        }
    });
    // Gives the writer time to reach its open. The same pause after the restore gives a writer
    // that was let go the time to set its flag, so that the check does not look too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ScriptedConsole console;
    Game game(console, shippedWorld());
    restoreGame(game);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(writerLetGo) << "the restore opened the FIFO";
    EXPECT_EQ(console.output(), "- La partita salvata è illeggibile.\n");
    // Now the test itself opens the FIFO, without blocking, to free the writer. The reader is
    // closed only after the join: closed sooner, it could be gone before the writer came to its
    // open, which would then wait for good.
    const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(reader);
}

// ---- What else a file holds: its ACL, its extended attributes ------------

// Every extended attribute of a file, the ACL (system.posix_acl_access) among
// them, name by name, beside its permissions.
std::map<std::string, std::string> attributesOf(const std::string& path) {
    std::map<std::string, std::string> attributes;
    attributes["mode"] = std::to_string(modeOf(path));
    std::string names(::listxattr(path.c_str(), nullptr, 0) > 0
                          ? static_cast<std::size_t>(::listxattr(path.c_str(), nullptr, 0))
                          : 0,
                      '\0');
    names.resize(static_cast<std::size_t>(
        std::max<ssize_t>(::listxattr(path.c_str(), names.data(), names.size()), 0)));
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        std::string value(256, '\0');
        const auto got = ::getxattr(path.c_str(), name, value.data(), value.size());
        value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        attributes[name] = value;
    }
    return attributes;
}

// A save that replaces the old file gives the new one what the old one had:
// an ACL that lets one more user in but keeps the group to reading, and an
// attribute of the player's own. Where the folder's default ACL would give
// the new file more than the old one had, it gets no more.
TEST_F(FileServicesTest, ASaveKeepsTheFilesACLAndAttributesAndWidensNothing) {
    if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no setfacl (package acl)";
    }
    const auto name = std::string(SAVE_FILE_NAME);
    const struct {
        const char* name;
        const char* fileAcl;   // for setfacl -m on the old save, or none
        const char* folderAcl; // for setfacl -d -m on the folder, or none
        mode_t mode;
    } cases[] = {
        {"a named user and a group kept to reading", "u:4343:rw-,g::r--", nullptr, 0640},
        {"a folder whose default ACL gives more", nullptr, "u:4343:rwx,g::rwx,o::rwx", 0600},
        {"both", "u:4343:r--", "u:4444:rw-", 0644},
    };
    const auto set = [](const std::string& options, const std::string& path) {
        return std::system(("setfacl " + options + " '" + path + "' 2>/dev/null").c_str()) == 0;
    };
    for (const auto& c : cases) {
        set("-b -k", here());
        fs::remove(name);
        writeSave(FIRST_TURN_SAVE);
        ::chmod(name.c_str(), c.mode);
        const auto set = [&](const std::string& options, const std::string& path) {
            return std::system(("setfacl " + options + " '" + path + "' 2>/dev/null").c_str()) == 0;
        };
        if ((c.fileAcl != nullptr && !set(std::string("-m ") + c.fileAcl, name)) ||
            (c.folderAcl != nullptr && !set(std::string("-d -m ") + c.folderAcl, here()))) {
            GTEST_SKIP() << "this file system keeps no ACLs: " << here();
        }
        const bool ownAttribute = ::setxattr(name.c_str(), "user.bosco-test", "kept", 4, 0) == 0;
        const auto before = attributesOf(name);
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        EXPECT_EQ(console.output(), "") << c.name;
        EXPECT_EQ(readSave(), formatSavedGame(game.state)) << c.name;
        EXPECT_EQ(attributesOf(name), before) << c.name;
        EXPECT_EQ(before.count("user.bosco-test"), ownAttribute ? 1u : 0u) << c.name;
        EXPECT_EQ(filesHere(), std::vector<std::string>{name}) << c.name;
    }
    set("-b -k", here());
}

// ---- VARNO.SIT bound over by a file of its own ---------------------------

// A single file bound over VARNO.SIT, as a container's volume is, refuses
// every rename onto it (EBUSY): the save writes into it, where it would write
// into any file, and only into the player's own file of a single name.
TEST_F(FileServicesTest, ASaveIntoASingleFileMountedOverItIsWrittenInPlace) {
    const auto name = std::string(SAVE_FILE_NAME);
    const struct {
        const char* name;
        uid_t owner;
        bool twin; // the bound file has a second name
        bool saved;
    } cases[] = {
        {"the player's own file", ::geteuid(), false, true},
        {"a file with a second name", ::geteuid(), true, false},
        {"another user's file the player may write", 4343, false, false},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(here())) {
            fs::remove_all(entry.path());
        }
        writeSave("the name under the mount");
        writeFile("volume.sit", FIRST_TURN_SAVE);
        ::chmod("volume.sit", 0666);
        if (c.owner != ::geteuid() && ::chown("volume.sit", c.owner, c.owner) != 0) {
            GTEST_SKIP() << "cannot give a file to another user: " << std::strerror(errno);
        }
        if (c.twin) {
            fs::create_hard_link("volume.sit", "twin.sit");
        }
        const auto [status, said] = saidInAProcessOfItsOwn([&] {
            std::string said;
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("volume.sit", name.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                said = std::string("skip: no mount of a file of its own here: ") +
                       std::strerror(errno);
            } else {
                ScriptedConsole console;
                Game game(console, shippedWorld());
                game.state.currentRoom = 9;
                saveGame(game);
                said = console.output();
            }
            return said;
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
        if (said.starts_with("skip: ")) {
            GTEST_SKIP() << said.substr(6);
        }
        EXPECT_EQ(said, c.saved ? "" : "- Non riesco a salvare la partita.\n") << c.name;
        EXPECT_EQ(readFile("volume.sit"), c.saved ? saveOfRoom(9) : FIRST_TURN_SAVE) << c.name;
        EXPECT_EQ(readSave(), "the name under the mount") << c.name;
        auto files = filesHere();
        std::sort(files.begin(), files.end());
        auto expected = c.twin ? std::vector<std::string>{"VARNO.SIT", "twin.sit", "volume.sit"}
                               : std::vector<std::string>{"VARNO.SIT", "volume.sit"};
        EXPECT_EQ(files, expected) << c.name;
    }
}

// ---- A restore in a folder that others may write ------------------------

// A restore reads what a save would write: in a sticky folder anyone may
// write, another user's file (not the folder owner's) is refused as damaged,
// since its owner chose what it says; with either bit alone it is read.
TEST_F(FileServicesTest, ARestoreInASharedFolderReadsOnlyWhatASaveWouldWrite) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give files to another user";
    }
    constexpr uid_t OTHER = 4343;
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool read;
    } cases[] = {
        {"another user's file in a sticky folder anyone may write", 01777, 0, OTHER, false},
        {"the folder owner's file there", 01777, OTHER, OTHER, true},
        {"the player's own file there", 01777, OTHER, 0, true},
        {"another user's file in a sticky folder of a group", 01770, 0, OTHER, true},
        {"another user's file in a folder anyone may write, not sticky", 0777, 0, OTHER, true},
    };
    for (const auto& c : cases) {
        fs::remove_all("shared");
        fs::create_directory("shared");
        ASSERT_EQ(::chown("shared", c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod("shared", c.folderMode), 0);
        const auto file = "shared/" + std::string(SAVE_FILE_NAME);
        writeFile(file, saveOfRoom(7));
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        fs::current_path("shared");
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        restoreGame(game);
        fs::current_path("..");
        EXPECT_EQ(console.output(), c.read ? "" : "- La partita salvata è illeggibile.\n")
            << c.name;
        EXPECT_EQ(game.state.currentRoom, c.read ? 7 : 9) << c.name;
    }
}

// ---- The save's target, whoever saves -------------------------------------

// Stand-ins for a player who is not root and for another user, where the
// suite runs as root and may hand files to them; otherwise the player is the
// suite's own user, and there is no other.
constexpr uid_t PLAYER_ID = 4242;
// Numbers are enough here: chown and setuid take ids that no account on the machine need have.
constexpr uid_t NEIGHBOUR_ID = 4343;
// A second group the player belongs to, for a save whose group is not the player's main one.
constexpr gid_t PLAYERS_OTHER_GROUP = 4244;

bool runByRoot() {
    return ::geteuid() == 0;
}

struct Person {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> otherGroups = {}; // the person's groups beside its own
};

// Asks first for the number of groups, then for the groups. A second call that fails gives -1,
// which max turns into an empty list. The effective group is taken out, so that the first one left
// is truly another group, if there is any.
std::vector<gid_t> otherGroupsOfTheSuite() {
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups.resize(static_cast<std::size_t>(
        std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    std::erase(groups, ::getegid());
    return groups;
}

// Under root this is 4242:4242 with 4244 beside it; otherwise it is the suite's own user, whose
// further groups may be none.
Person player() {
    return runByRoot() ? Person{PLAYER_ID, PLAYER_ID, {PLAYERS_OTHER_GROUP}}
                       : Person{::geteuid(), ::getegid(), otherGroupsOfTheSuite()};
}
const Person NEIGHBOUR{NEIGHBOUR_ID, NEIGHBOUR_ID};
const Person ROOT{0, 0};

// lchown changes a link itself, where chown would change the file it points to. Without root this
// works for files handed to the suite's own user.
void give(const std::string& path, Person owner) {
    EXPECT_EQ(::lchown(path.c_str(), owner.uid, owner.gid), 0)
        << path << ": " << std::strerror(errno);
}

// What a save made by `saver` in `directory` says. Another user than the
// suite's own saves in a process of its own.
std::string saveAs(Person saver, const fs::path& directory) {
    const auto save = [] {
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        saveGame(game);
        return console.output();
    };
    if (saver.uid == ::geteuid()) {
        const auto previous = fs::current_path();
        fs::current_path(directory);
        const auto said = save();
        fs::current_path(previous);
        return said;
    }
    const auto [status, said] = saidInAProcessOfItsOwn([&] {
        if (::setgroups(saver.otherGroups.size(), saver.otherGroups.data()) != 0 ||
            ::setgid(saver.gid) != 0 || ::setuid(saver.uid) != 0 ||
            ::chdir(directory.c_str()) != 0) {
            ::_exit(100);
        }
        return save();
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saver's process: " << status;
    return said;
}

// What a name is: its kind, permissions and owner, and its bytes, its link
// text or its device number.
std::string describe(const fs::path& path) {
    // lstat looks at the name itself, so a link is described as a link and does not pass for its
    // target.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "nothing";
    }
    std::ostringstream text;
    // The mode is printed in octal and the ids in decimal, as in "644 4242:4242 file [...]".
    // SaveTarget builds and cuts texts of this form, so a change here must be made there too.
    text << std::oct << (info.st_mode & 07777) << std::dec << " " << info.st_uid << ":"
         << info.st_gid << " ";
    if (S_ISREG(info.st_mode)) {
        text << "file [" << readFile(path.string()) << "]";
    } else if (S_ISLNK(info.st_mode)) {
        text << "link to " << fs::read_symlink(path).string();
    } else if (S_ISDIR(info.st_mode)) {
        text << "directory";
    } else if (S_ISFIFO(info.st_mode)) {
        text << "FIFO";
    } else if (S_ISSOCK(info.st_mode)) {
        text << "socket";
    } else if (S_ISCHR(info.st_mode)) {
        text << "device " << major(info.st_rdev) << "," << minor(info.st_rdev);
    } else {
        text << "something else";
    }
    return text.str();
}

// The inode's number, or 0 when the name does not exist. A link gives its own, not its target's.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than there is room for; the address was zeroed, so the name
    // always ends in a zero byte.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool made =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd); // the socket's name stays
    return made;
}

// Who makes the save. SUITE serves the cases that come out alike for root and for a player.
enum class Saver {
    SUITE,    // whoever runs the suite
    NOT_ROOT, // a player who is not root
    ROOT,
};

struct TargetCase {
    const char* name;
    Saver saver;
    // The case has files of a second user, which only root can set up; without root it is skipped.
    bool needsNeighbour;
    // Lays the files out; an empty text when done, else why it could not.
    std::function<std::string(Person player)> make;
    // An empty text means the private directory itself.
    std::string playsIn; // below the private directory
    bool refused;
    // Empty when the save is refused: then nothing at all may change.
    std::string written;  // the file that then holds the save
    // Tells writing into the old file from putting a new one in its place, which the contents
    // alone cannot show; the inode does.
    bool inPlace = false; // written into the old file itself
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

// Where the stand-in player can reach the cases' directories.
const std::optional<fs::path>& standInsFolder() {
    static const auto folder = temporaryFolderFor({player().uid, player().gid});
    return folder;
}

class SaveTarget : public SaveDirectoryTest, public testing::WithParamInterface<TargetCase> {
protected:
    SaveTarget() : SaveDirectoryTest(standInsFolder().value_or(fs::temp_directory_path())) {}

    void TearDown() override {
        // Read-only directories would keep their files from being removed.
        for (const auto& name : everythingHere()) {
            // Looks at the name itself, since chmod follows links and would change a directory
            // through a link to it.
            if (fs::is_directory(fs::symlink_status(here() / name))) {
                ::chmod((here() / name).c_str(), 0700);
            }
        }
    }
};

// Refused or written, and then the state of every file: the save's target
// holds the save, with its owner, group and permissions as they were, and
// nothing else has changed or been added.
TEST_P(SaveTarget, IsAPlainFileThePlayerMayWriteOrNothingYet) {
    const auto& c = GetParam();
    if ((c.saver == Saver::ROOT || c.needsNeighbour) && !runByRoot()) {
        GTEST_SKIP() << "needs root, to "
                     << (c.needsNeighbour ? "give files to another user" : "save as root");
    }
    if (c.saver == Saver::NOT_ROOT && !standInsFolder()) {
        GTEST_SKIP() << "the stand-in player (uid " << PLAYER_ID
                     << ") can reach neither the temporary folder " << fs::temp_directory_path()
                     << " nor /tmp";
    }
    const UmaskScope umask(022);
    const auto person = player();
    if (runByRoot()) {
        give(here().string(), person);
    }
    if (const auto why = c.make(person); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::map<std::string, std::string> before;
    for (const auto& name : everythingHere()) {
        before[name] = describe(here() / name);
    }
    const auto writtenInode = inodeOf(here() / c.written);
    const auto saver = c.saver == Saver::ROOT       ? ROOT
                       : c.saver == Saver::NOT_ROOT ? person
                                                    : Person{::geteuid(), ::getegid()};

    const auto said = saveAs(saver, here() / c.playsIn);

    EXPECT_EQ(said, c.refused ? "- Non riesco a salvare la partita.\n" : "");
    auto expected = before;
    if (!c.written.empty()) {
        ScriptedConsole console;
        Game game(console, shippedWorld());
        game.state.currentRoom = 9;
        const auto save = "file [" + formatSavedGame(game.state) + "]";
        auto& entry = expected[c.written];
        if (entry.empty()) {
            std::ostringstream made;
            made << "644 " << saver.uid << ":" << saver.gid << " ";
            entry = made.str();
        } else {
            entry = entry.substr(0, entry.find("file ["));
        }
        entry += save;
        EXPECT_EQ(inodeOf(here() / c.written) == writtenInode, c.inPlace)
            << (c.inPlace ? "the old file was replaced" : "the old file was written over");
    }
    std::map<std::string, std::string> after;
    for (const auto& name : everythingHere()) {
        after[name] = describe(here() / name);
    }
    EXPECT_EQ(after, expected);
}

const std::string SAVE(SAVE_FILE_NAME);

// Turns a result into the text that make returns. It reads errno, so it has to follow the failed
// call directly.
std::string made(bool done, const char* what) {
    return done ? "" : std::string("cannot make ") + what + ": " + std::strerror(errno);
}

std::string makeDevice(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
        return std::string("this user may not make device nodes: ") + std::strerror(errno);
    }
    return "";
}

// A relative target is read from the link's directory, not from the caller's, and it need not
// exist yet.
void linkTo(const std::string& target, const std::string& link, Person owner) {
    fs::create_symlink(target, link);
    give(link, owner);
}

// The mode comes last: the write is past by then, so a read-only mode does not hinder it, and
// neither the umask nor the change of owner can alter it.
void fileOf(const std::string& path, Person owner, mode_t mode) {
    writeFile(path, FIRST_TURN_SAVE);
    give(path, owner);
    ::chmod(path.c_str(), mode);
}

void directoryOf(const std::string& path, Person owner, mode_t mode) {
    fs::create_directory(path);
    give(path, owner);
    ::chmod(path.c_str(), mode);
}

// The empty text that make returns when its files are laid out. Being a std::string, it also gives
// the lambdas the return type the table expects.
const std::string DONE;

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveTarget,
    testing::Values(
        TargetCase{"NothingYet", Saver::NOT_ROOT, false, [](Person) { return DONE; }, "", false,
                   SAVE},
        TargetCase{"AFifo", Saver::SUITE, false,
                   [](Person) { return made(::mkfifo(SAVE.c_str(), 0644) == 0, "a FIFO"); }, "",
                   true, ""},
        TargetCase{"ALinkToAFifo", Saver::SUITE, false,
                   [](Person p) {
                       linkTo("fifo", SAVE, p);
                       return made(::mkfifo("fifo", 0644) == 0, "a FIFO");
                   },
                   "", true, ""},
        TargetCase{"ASocket", Saver::SUITE, false,
                   [](Person) { return made(makeSocket(SAVE), "a socket"); }, "", true, ""},
        TargetCase{"ALinkToASocket", Saver::SUITE, false,
                   [](Person p) {
                       linkTo("socket", SAVE, p);
                       return made(makeSocket("socket"), "a socket");
                   },
                   "", true, ""},
        TargetCase{"ADeviceNode", Saver::SUITE, false, [](Person) { return makeDevice(SAVE); }, "",
                   true, ""},
        TargetCase{"ALinkToADeviceNode", Saver::SUITE, false,
                   [](Person p) {
                       linkTo("null", SAVE, p);
                       return makeDevice("null");
                   },
                   "", true, ""},
        TargetCase{"ADirectory", Saver::SUITE, false,
                   [](Person p) {
                       directoryOf(SAVE, p, 0755);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"ALinkToADirectory", Saver::SUITE, false,
                   [](Person p) {
                       directoryOf("dir", p, 0755);
                       linkTo("dir", SAVE, p);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"AReadOnlyFileOfThePlayer", Saver::NOT_ROOT, false,
                   [](Person p) {
                       fileOf(SAVE, p, 0444);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"ThePlayersSaveInAnotherOfThePlayersGroups", Saver::NOT_ROOT, false,
                   [](Person p) {
                       if (p.otherGroups.empty()) {
                           return std::string("the player is in one group only");
                       }
                       fileOf(SAVE, {p.uid, p.otherGroups.front()}, 0664);
                       return DONE;
                   },
                   "", false, SAVE},
        TargetCase{"AReadOnlyFileSavedOverByRoot", Saver::ROOT, false,
                   [](Person p) {
                       fileOf(SAVE, p, 0444);
                       return DONE;
                   },
                   "", false, SAVE},
        TargetCase{"AnotherUsersSave", Saver::NOT_ROOT, true,
                   [](Person) {
                       fileOf(SAVE, NEIGHBOUR, 0644);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"AnotherUsersSaveThePlayersGroupMayWrite", Saver::NOT_ROOT, true,
                   [](Person p) {
                       fileOf(SAVE, {NEIGHBOUR.uid, p.gid}, 0664);
                       return DONE;
                   },
                   "", false, SAVE, true},
        TargetCase{"AnotherUsersSaveSavedOverByRoot", Saver::ROOT, true,
                   [](Person) {
                       fileOf(SAVE, NEIGHBOUR, 0640);
                       return DONE;
                   },
                   "", false, SAVE},
        TargetCase{"AnotherUsersLinkInAStickyDirectoryToAFileOfThePlayer", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("shared", ROOT, 01777);
                       directoryOf("home", p, 0755);
                       fileOf("home/notes.txt", p, 0644);
                       linkTo("../home/notes.txt", "shared/" + SAVE, NEIGHBOUR);
                       return DONE;
                   },
                   "shared", true, ""},
        TargetCase{"AnotherUsersDanglingLinkInAStickyDirectory", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("shared", ROOT, 01777);
                       directoryOf("home", p, 0755);
                       linkTo("../home/new.txt", "shared/" + SAVE, NEIGHBOUR);
                       return DONE;
                   },
                   "shared", true, ""},
        TargetCase{"ThePlayersOwnLinkInAStickyDirectory", Saver::NOT_ROOT, false,
                   [](Person p) {
                       directoryOf("shared", runByRoot() ? ROOT : p, 01777);
                       directoryOf("home", p, 0755);
                       fileOf("home/save.sit", p, 0600);
                       linkTo("../home/save.sit", "shared/" + SAVE, p);
                       return DONE;
                   },
                   "shared", false, "home/save.sit"},
        // Whoever owns the directory could make the link in any directory
        // of theirs: it is refused as any other user's is.
        TargetCase{"TheDirectoryOwnersLinkInAStickyDirectory", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("shared", NEIGHBOUR, 01777);
                       directoryOf("home", p, 0755);
                       fileOf("home/save.sit", p, 0600);
                       linkTo("../home/save.sit", "shared/" + SAVE, NEIGHBOUR);
                       return DONE;
                   },
                   "shared", true, ""},
        TargetCase{"AnotherUsersLinkInAFolderOfTheirs", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("theirs", NEIGHBOUR, 0777);
                       directoryOf("home", p, 0755);
                       fileOf("home/notes.txt", p, 0644);
                       linkTo("../home/notes.txt", "theirs/" + SAVE, NEIGHBOUR);
                       return DONE;
                   },
                   "theirs", true, ""},
        TargetCase{"AnotherUsersLinkInTheMiddleOfThePath", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("shared", ROOT, 01777);
                       directoryOf("home", p, 0755);
                       directoryOf("home/docs", p, 0755);
                       linkTo("../home/docs", "shared/game", NEIGHBOUR);
                       linkTo("shared/game/" + SAVE, SAVE, p);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"ThePlayersOwnLinkInTheMiddleOfThePath", Saver::NOT_ROOT, false,
                   [](Person p) {
                       directoryOf("shared", runByRoot() ? ROOT : p, 01777);
                       directoryOf("home", p, 0755);
                       directoryOf("home/docs", p, 0755);
                       linkTo("../home/docs", "shared/game", p);
                       linkTo("shared/game/" + SAVE, SAVE, p);
                       return DONE;
                   },
                   "", false, "home/docs/" + SAVE},
        // As /home is a link of root's to var/home on some systems.
        TargetCase{"RootsLinkInTheMiddleOfThePath", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("system", ROOT, 0755);
                       directoryOf("home", p, 0755);
                       directoryOf("home/docs", p, 0755);
                       linkTo("../home/docs", "system/game", ROOT);
                       linkTo("system/game/" + SAVE, SAVE, p);
                       return DONE;
                   },
                   "", false, "home/docs/" + SAVE},
        TargetCase{"AUserLinkThatRootDoesNotFollow", Saver::ROOT, false,
                   [](Person p) {
                       fileOf("secret", ROOT, 0640);
                       linkTo("secret", SAVE, p);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"AnotherUsersWritableFileInAStickyDirectory", Saver::NOT_ROOT, true,
                   [](Person) {
                       directoryOf("shared", ROOT, 01777);
                       fileOf("shared/" + SAVE, NEIGHBOUR, 0666);
                       return DONE;
                   },
                   "shared", true, ""},
        // A file of the kernel's, which a write would hand to the kernel.
        TargetCase{"AKernelFileBehindALink", Saver::ROOT, false,
                   [](Person) {
                       linkTo("/proc/self/comm", SAVE, ROOT);
                       return made(fs::exists("/proc/self/comm"), "/proc/self/comm");
                   },
                   "", true, ""},
        TargetCase{"ATargetOf250Bytes", Saver::NOT_ROOT, false,
                   [](Person p) {
                       linkTo(std::string(250, 't'), SAVE, p);
                       return DONE;
                   },
                   "", false, std::string(250, 't')},
        TargetCase{"AWritableFileInAReadOnlyDirectory", Saver::NOT_ROOT, false,
                   [](Person p) {
                       directoryOf("locked", p, 0755);
                       fileOf("locked/" + SAVE, p, 0644);
                       ::chmod("locked", 0555);
                       return DONE;
                   },
                   "locked", false, "locked/" + SAVE, true},
        // A second name of a file elsewhere, which a write would change
        // there too: refused, also where no temporary file can be made.
        TargetCase{"AFileWithASecondName", Saver::NOT_ROOT, false,
                   [](Person p) {
                       fileOf("notes.txt", p, 0644);
                       fs::create_hard_link("notes.txt", SAVE);
                       return DONE;
                   },
                   "", true, ""},
        TargetCase{"AFileWithASecondNameInAReadOnlyDirectory", Saver::NOT_ROOT, false,
                   [](Person p) {
                       directoryOf("locked", p, 0755);
                       fileOf("notes.txt", p, 0644);
                       fs::create_hard_link("notes.txt", "locked/" + SAVE);
                       ::chmod("locked", 0555);
                       return DONE;
                   },
                   "locked", true, ""},
        // Only a sticky folder that anyone may write is one where another
        // user's file is refused: with either bit alone a plain write goes
        // through, as the kernel's protected_regular lets it.
        TargetCase{"AnotherUsersWritableFileInAStickyDirectoryOfAGroup", Saver::NOT_ROOT, true,
                   [](Person p) {
                       directoryOf("shared", {ROOT.uid, p.gid}, 01770);
                       fileOf("shared/" + SAVE, NEIGHBOUR, 0666);
                       return DONE;
                   },
                   "shared", false, "shared/" + SAVE, true},
        TargetCase{"AnotherUsersWritableFileInADirectoryAnyoneMayWriteButNotSticky",
                   Saver::NOT_ROOT, true,
                   [](Person) {
                       directoryOf("open", ROOT, 0777);
                       fileOf("open/" + SAVE, NEIGHBOUR, 0666);
                       return DONE;
                   },
                   "open", false, "open/" + SAVE, true},
        TargetCase{"NothingInAReadOnlyDirectory", Saver::NOT_ROOT, false,
                   [](Person p) {
                       directoryOf("locked", p, 0555);
                       return DONE;
                   },
                   "locked", true, ""}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace bosco
