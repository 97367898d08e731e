#pragma once

#include "model/Game.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/World.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bosco {

// The shipped world, read once for the whole test program.
const World& shippedWorld();

// One typed line, played by the game's own turn step as the next line the
// player types, with time standing still as after a rejected command: the
// end-of-turn events do not run. What the turn printed after the typed line:
// the answer, or the complaint.
std::string playCommand(ScriptedConsole& console, Game& game, std::string_view commandLine);
// What a turn printed after the line typed at its prompt.
std::string afterTypedLine(std::string_view turn);

// A fresh directory of its own, made the current one for as long as the
// object lives: the game reads and writes VARNO.SIT in the current directory.
// Its name is chosen at random and taken only where no directory has it yet,
// so any number of test programs may run at once with the same temporary
// directory. It is made in `parent`, the temporary directory by default.
class PrivateDirectory {
public:
    explicit PrivateDirectory(const std::string& name);
    PrivateDirectory(const std::string& name, const std::filesystem::path& parent);
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::filesystem::path& path() const { return directory_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

// What the game saves in its first turn.
inline const std::string FIRST_TURN_SAVE =
    " 2 \r\n 4 \r\n 7 \r\n 13 \r\n-99 \r\n 26 \r\n-15 \r\n-99 \r\n"
    " 16 \r\n-18 \r\n-17 \r\n-3 \r\n 20 \r\n-16 \r\n-20 \r\n-19 \r\n"
    "-99 \r\n-99 \r\n-99 \r\n-99 \r\n-99 \r\n-24 \r\n-25 \r\n-99 \r\n"
    "-99 \r\n-99 \r\n 31 \r\n-99 \r\n"
    "1,0,49,99,174,0,0,0,0,0,0,0,0,0,0,0\r\n";

// A test that plays in a private directory of its own, where VARNO.SIT is the
// only file the game may touch.
class SaveDirectoryTest : public testing::Test {
protected:
    SaveDirectoryTest() : SaveDirectoryTest(std::filesystem::temp_directory_path()) {}
    // The private directory made in `parent`.
    explicit SaveDirectoryTest(const std::filesystem::path& parent)
        : directory_(testing::UnitTest::GetInstance()->current_test_info()->name(), parent) {}

    static std::string readSave();
    static void writeSave(std::string_view bytes);
    // The names in the directory itself.
    std::vector<std::string> filesHere() const;
    // Every name below the directory, links not followed.
    std::set<std::string> everythingHere() const;
    const std::filesystem::path& here() const { return directory_.path(); }

    // A whole program run: the two title keys, then the commands.
    static std::string play(std::vector<std::string> commands);

private:
    const PrivateDirectory directory_;
};

// The bytes of a file, and a file of these bytes (its folders made too).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

// A text cut at its line ends.
std::vector<std::string> linesOf(std::string_view text);

// Lines against a layout: exact lines, "" for a blank line, "*" for a line
// of our own wording, which must be there and must not be blank.
testing::AssertionResult hasLayout(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& layout);

} // namespace bosco
