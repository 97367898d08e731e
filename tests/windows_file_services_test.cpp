#include "console/FileServices.hpp"
#include "model/SavedGame.hpp"
#include "platform/windows/FileCalls.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <windows.h>

namespace bosco {
namespace {

namespace fs = std::filesystem;

const std::string SAVE(SAVE_FILE_NAME);
const std::string REFUSED = "- Non riesco a salvare la partita.\n";
const std::string UNREADABLE = "- La partita salvata è illeggibile.\n";

// What stands in the way of a save, and undoes itself when the test is over.
struct Obstacle {
    const char* name;
    // Makes it; what it leaves must keep the old save's bytes, if it had one.
    std::function<std::shared_ptr<void>()> make;
    bool restoreRefused; // a restore finds no save it may read
};

void PrintTo(const Obstacle& c, std::ostream* os) {
    *os << c.name;
}

class WindowsSaveRefused : public SaveDirectoryTest,
                           public testing::WithParamInterface<Obstacle> {};

// Refused where Windows refuses a plain write, whatever the file system
// under it lets through, and with the old save whole and nothing else left.
TEST_P(WindowsSaveRefused, KeepsTheOldSaveAndLeavesNothingBehind) {
    const auto undo = GetParam().make();
    const bool hadSave = fs::is_regular_file(SAVE);
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 5;
    saveGame(game);
    EXPECT_EQ(console.takeOutput(), REFUSED);
    if (hadSave) {
        EXPECT_EQ(readSave(), FIRST_TURN_SAVE);
    } else {
        EXPECT_TRUE(fs::is_directory(SAVE));
    }
    EXPECT_EQ(filesHere(), std::vector<std::string>{SAVE});
    restoreGame(game);
    EXPECT_EQ(console.takeOutput(), GetParam().restoreRefused ? UNREADABLE : "");
}

std::shared_ptr<void> readOnlySave() {
    writeFile(SAVE, FIRST_TURN_SAVE);
    SetFileAttributesW(L"VARNO.SIT", FILE_ATTRIBUTE_READONLY);
    return std::shared_ptr<void>(
        nullptr, [](void*) { SetFileAttributesW(L"VARNO.SIT", FILE_ATTRIBUTE_NORMAL); });
}

// Another program holds the save open, sharing reading and writing but not
// its removal: the new save cannot take its place.
std::shared_ptr<void> saveHeldOpen() {
    writeFile(SAVE, FIRST_TURN_SAVE);
    const HANDLE held = CreateFileW(L"VARNO.SIT", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    return std::shared_ptr<void>(held, [](HANDLE handle) { CloseHandle(handle); });
}

std::shared_ptr<void> directoryAsSave() {
    fs::create_directories(fs::path(SAVE) / "dentro");
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsSaveRefused,
                         testing::Values(Obstacle{"ReadOnlyFile", readOnlySave, false},
                                         Obstacle{"HeldOpenByAnotherProgram", saveHeldOpen, false},
                                         Obstacle{"DirectoryNamedLikeTheSave", directoryAsSave,
                                                  true}),
                         [](const auto& info) { return info.param.name; });

class WindowsFiles : public SaveDirectoryTest {};

TEST_F(WindowsFiles, ASaveGoesIntoAFolderNamedWithAccentsAndComesBack) {
    const std::string folder = "Partite già fatte, più o meno";
    const std::string name = folder + "/" + SAVE;
    fs::create_directory(fs::u8path(folder));
    ASSERT_TRUE(replaceFile(name, FIRST_TURN_SAVE));
    EXPECT_TRUE(fs::is_regular_file(fs::u8path(name)));
    const auto file = readWholeFile(name);
    EXPECT_EQ(file.status, FileContents::Status::READ);
    EXPECT_EQ(file.text, FIRST_TURN_SAVE);
    // The new save replaces the old one in place, with nothing beside it.
    ASSERT_TRUE(replaceFile(name, "nuova"));
    EXPECT_EQ(readWholeFile(name).text, "nuova");
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(folder)), fs::directory_iterator()),
              1);
}

// No buffer of the old 260 characters stands in the way of a deep folder.
TEST_F(WindowsFiles, ASaveGoesIntoAFolderPastTheOldPathLimit) {
    std::wstring folder;
    for (int depth = 0; depth < 5; ++depth) {
        folder += (depth > 0 ? L"\\" : L"") + std::wstring(60, static_cast<wchar_t>(L'a' + depth));
        ASSERT_TRUE(
            CreateDirectoryW((L"\\\\?\\" + here().wstring() + L"\\" + folder).c_str(), nullptr));
    }
    const std::string name = fs::path(folder).string() + "\\" + SAVE;
    ASSERT_GT(here().string().size() + name.size(), 300u);
    ASSERT_TRUE(replaceFile(name, FIRST_TURN_SAVE));
    const auto file = readWholeFile(name);
    EXPECT_EQ(file.status, FileContents::Status::READ);
    EXPECT_EQ(file.text, FIRST_TURN_SAVE);
    ASSERT_TRUE(replaceFile(name, "nuova"));
    EXPECT_EQ(readWholeFile(name).text, "nuova");
    // Taken away here, as the library's removal stops at the old limit.
    const std::wstring deep = L"\\\\?\\" + here().wstring() + L"\\";
    EXPECT_TRUE(DeleteFileW((deep + folder + L"\\VARNO.SIT").c_str()));
    for (; !folder.empty(); folder.resize(
             folder.find_last_of(L'\\') == std::wstring::npos ? 0 : folder.find_last_of(L'\\'))) {
        EXPECT_TRUE(RemoveDirectoryW((deep + folder).c_str()));
    }
}

TEST_F(WindowsFiles, DeviceNamesAreNoFiles) {
    for (const char* device : {"NUL", "CON", "nul.sit"}) {
        EXPECT_EQ(readWholeFile(device).status, FileContents::Status::FAILED) << device;
        EXPECT_FALSE(replaceFile(device, "x")) << device;
    }
    EXPECT_TRUE(filesHere().empty());
}

TEST_F(WindowsFiles, ReadingStopsAtItsBound) {
    writeSave(std::string(READ_LIMIT, 'x'));
    EXPECT_EQ(readWholeFile(SAVE).status, FileContents::Status::READ);
    writeSave(std::string(READ_LIMIT + 1, 'x'));
    EXPECT_EQ(readWholeFile(SAVE).status, FileContents::Status::FAILED);
    EXPECT_EQ(readWholeFile("nessuno.sit").status, FileContents::Status::MISSING);
}

// Opens `name` as another program would, and closes it again after a moment
// on a thread of its own, as an editor, a scan or a backup does.
class HeldForAMoment {
public:
    HeldForAMoment(const wchar_t* name, DWORD access, DWORD sharing)
        : handle_(CreateFileW(name, access, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
        closer_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            CloseHandle(handle_);
        });
    }
    ~HeldForAMoment() { closer_.join(); }
    HeldForAMoment(const HeldForAMoment&) = delete;
    HeldForAMoment& operator=(const HeldForAMoment&) = delete;

private:
    HANDLE handle_;
    std::thread closer_;
};

// The move refused as it is while another game or program holds the old
// save, the first `times` times.
DWORD moveRefusal = 0;
int movesRefused = 0;
BOOL WINAPI refusedForAWhile(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (movesRefused > 0) {
        --movesRefused;
        SetLastError(moveRefusal);
        return FALSE;
    }
    return MoveFileExW(from, to, flags);
}

class MoveStandIn {
public:
    explicit MoveStandIn(decltype(moveFile) standIn) : previous_(moveFile) { moveFile = standIn; }
    ~MoveStandIn() { moveFile = previous_; }
    MoveStandIn(const MoveStandIn&) = delete;
    MoveStandIn& operator=(const MoveStandIn&) = delete;

private:
    decltype(moveFile) previous_;
};

struct Holder {
    const char* name;
    std::function<std::shared_ptr<void>()> hold;
};

void PrintTo(const Holder& c, std::ostream* os) {
    *os << c.name;
}

std::shared_ptr<void> heldBy(DWORD access, DWORD sharing) {
    return std::make_shared<HeldForAMoment>(L"VARNO.SIT", access, sharing);
}

std::shared_ptr<void> moveRefused(DWORD error) {
    moveRefusal = error;
    movesRefused = 3;
    return std::make_shared<MoveStandIn>(refusedForAWhile);
}

class WindowsSaveWaits : public SaveDirectoryTest, public testing::WithParamInterface<Holder> {};

// A file held for a moment is no reason to refuse a save: the save waits for
// it, and the new save is then the one in place, alone.
TEST_P(WindowsSaveWaits, ForAFileHeldForAMoment) {
    writeSave(FIRST_TURN_SAVE);
    const auto held = GetParam().hold();
    ASSERT_TRUE(replaceFile(SAVE, "nuova"));
    EXPECT_EQ(readSave(), "nuova");
    EXPECT_EQ(filesHere(), std::vector<std::string>{SAVE});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsSaveWaits,
    testing::Values(
        Holder{"ReaderSharingOnlyReading", [] { return heldBy(GENERIC_READ, FILE_SHARE_READ); }},
        Holder{"ReaderSharingAllButRemoval",
               [] { return heldBy(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE); }},
        Holder{"WriterSharingNothing", [] { return heldBy(GENERIC_WRITE, 0); }},
        Holder{"MoveRefusedForSharing", [] { return moveRefused(ERROR_SHARING_VIOLATION); }},
        Holder{"MoveDeniedWhileTheOldIsOpen", [] { return moveRefused(ERROR_ACCESS_DENIED); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowsFiles, ARestoreWaitsForAWriterThatSharesNothing) {
    writeSave(FIRST_TURN_SAVE);
    const HeldForAMoment held(L"VARNO.SIT", GENERIC_WRITE, 0);
    const auto file = readWholeFile(SAVE);
    EXPECT_EQ(file.status, FileContents::Status::READ);
    EXPECT_EQ(file.text, FIRST_TURN_SAVE);
}

TEST_F(WindowsFiles, AMoveRefusedForOtherReasonsIsNotTriedAgain) {
    const MoveStandIn standIn(refusedForAWhile);
    moveRefusal = ERROR_DISK_FULL;
    movesRefused = 1;
    EXPECT_FALSE(replaceFile(SAVE, "nuova"));
    EXPECT_EQ(movesRefused, 0);
    EXPECT_TRUE(filesHere().empty());
    EXPECT_TRUE(replaceFile(SAVE, "nuova"));
}

// What the save asks of the disk, in order, with what the save file held at
// each step.
std::vector<std::string> asked;
std::string nameOf(const wchar_t* path) {
    return fs::path(path).filename().string();
}
BOOL WINAPI recordedFlush(HANDLE file) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH, 0);
    asked.push_back("flush " + (length > 0 && length < MAX_PATH ? nameOf(path) : "?") +
                    ", the save: " + readFile(SAVE));
    return FlushFileBuffers(file);
}
BOOL WINAPI recordedMove(const wchar_t* from, const wchar_t* to, DWORD flags) {
    asked.push_back("move " + nameOf(from) + " to " + nameOf(to) +
                    ((flags & MOVEFILE_REPLACE_EXISTING) ? " replacing" : "") +
                    ((flags & MOVEFILE_WRITE_THROUGH) ? " written through" : ""));
    return MoveFileExW(from, to, flags);
}
BOOL WINAPI failedFlush(HANDLE) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// The new text is on the disk before it takes the old one's place, and the
// move itself is on the disk before the save is done.
TEST_F(WindowsFiles, ASaveIsFlushedAndMovedInPlaceWrittenThrough) {
    writeSave(FIRST_TURN_SAVE);
    asked.clear();
    const auto previousFlush = flushFile;
    flushFile = recordedFlush;
    {
        const MoveStandIn standIn(recordedMove);
        ASSERT_TRUE(replaceFile(SAVE, "nuova"));
    }
    flushFile = previousFlush;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].starts_with("flush VARNO.SIT.tmp")) << asked[0];
    EXPECT_TRUE(asked[0].ends_with(", the save: " + FIRST_TURN_SAVE)) << asked[0];
    EXPECT_TRUE(asked[1].starts_with("move VARNO.SIT.tmp")) << asked[1];
    EXPECT_TRUE(asked[1].ends_with(" to VARNO.SIT replacing written through")) << asked[1];
    EXPECT_EQ(readSave(), "nuova");

    // A flush that fails is a save that fails, the old one kept.
    flushFile = failedFlush;
    EXPECT_FALSE(replaceFile(SAVE, "persa"));
    flushFile = previousFlush;
    EXPECT_EQ(readSave(), "nuova");
    EXPECT_EQ(filesHere(), std::vector<std::string>{SAVE});
}

// What a killed game leaves beside the save goes with the next save; what a
// running game is writing, and whatever is not a save's, stays.
TEST_F(WindowsFiles, ASaveRemovesTheLeftoversOfKilledGamesOnly) {
    const std::vector<std::string> leftovers{"VARNO.SIT.tmp1", "VARNO.SIT.tmp999999"};
    const std::vector<std::string> kept{"ALTRO.SIT.tmp5",       "VARNO.SIT.tmp",
                                        "VARNO.SIT.tmp1234567", "VARNO.SIT.tmp12a",
                                        "VARNO.SIT.tmp77",      "VARNO.SIT.tmp8"};
    for (const auto& name : leftovers) {
        writeFile(name, "mezza");
    }
    for (const auto& name : kept) {
        writeFile(name, "altro");
    }
    fs::remove("VARNO.SIT.tmp8");
    fs::create_directory("VARNO.SIT.tmp8");
    // A running game's, held as it holds its own while it writes.
    const HANDLE writing = CreateFileW(L"VARNO.SIT.tmp77", GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writing, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(replaceFile(SAVE, FIRST_TURN_SAVE));
    CloseHandle(writing);
    auto expected = kept;
    expected.push_back(SAVE);
    std::sort(expected.begin(), expected.end());
    auto found = filesHere();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

struct TagCase {
    const char* name;
    DWORD tag;
    bool link;
};

// Only the reparse points that stand for another name are links; the others
// are files a driver keeps in its own way, OneDrive's among them.
TEST(WindowsReparsePoints, OnlyNameSurrogatesAreLinks) {
    const TagCase cases[] = {
        {"symbolic link", IO_REPARSE_TAG_SYMLINK, true},
        {"junction or mount point", IO_REPARSE_TAG_MOUNT_POINT, true},
        {"WSL's symbolic link", 0xA000001D, true},
        {"OneDrive, kept in the cloud", IO_REPARSE_TAG_CLOUD, false},
        {"OneDrive, kept in the cloud (1)", IO_REPARSE_TAG_CLOUD_1, false},
        {"OneDrive, kept in the cloud (F)", 0x9000F01A, false},
        {"OneDrive's own", IO_REPARSE_TAG_ONEDRIVE, false},
        {"deduplicated", IO_REPARSE_TAG_DEDUP, false},
        {"compressed by the system", IO_REPARSE_TAG_WOF, false},
        {"an application's alias", IO_REPARSE_TAG_APPEXECLINK, false},
        {"kept on tape", IO_REPARSE_TAG_HSM, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLinkTag(c.tag), c.link) << c.name;
    }
}

} // namespace
} // namespace bosco
