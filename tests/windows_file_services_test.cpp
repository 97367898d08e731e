#include "console/FileServices.hpp"
#include "model/SavedGame.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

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

} // namespace
} // namespace bosco
