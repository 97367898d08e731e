/*
 * Lets tests play the game in-process on a scripted console and look at what it printed and saved.
 * Single turns go through playCommand, which cuts the answer out of the console's growing output,
 * and whole runs through play. The save helpers use relative paths, so they depend on
 * PrivateDirectory having changed the process's current directory, a state shared by all its
 * threads. The file and line helpers at the end work without a fixture.
 */
#include "TestSupport.hpp"

#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace bosco {

const World& shippedWorld() {
    static const World world = readWorld(worldDataText);
    return world;
}

// The console must be the one the game plays on, since the answer is read from its output. The
// length is taken before the turn, so that earlier turns are left out.
std::string playCommand(ScriptedConsole& console, Game& game, std::string_view commandLine) {
    console.addInputFirst(std::string(commandLine));
    const auto start = console.output().size();
    playTurn(game, false);
    return afterTypedLine(std::string_view(console.output()).substr(start));
}

std::string afterTypedLine(std::string_view turn) {
    // The typed line ends its own line, and the blank line after it is the
    // prompt's.
    const auto prompt = turn.find("Cosa devo fare ? ");
    // For "Cosa devo fare ? nord\n\nSei ad un bivio.\n" this leaves "Sei ad un bivio.\n". Without
    // the prompt, or without a blank line after it, the result is empty.
    const auto end = turn.find("\n\n", prompt);
    return std::string(turn.substr(end == std::string_view::npos ? turn.size() : end + 2));
}

PrivateDirectory::PrivateDirectory(const std::string& name)
    : PrivateDirectory(name, std::filesystem::temp_directory_path()) {}

PrivateDirectory::PrivateDirectory(const std::string& name, const std::filesystem::path& parent)
    : previous_(std::filesystem::current_path()) {
    // A parameterised test's name holds a slash.
    std::string stem = "bosco-" + name + "-";
    // A slash left in would name a subfolder that does not exist, and create_directory makes only
    // the last folder of a path.
    std::replace(stem.begin(), stem.end(), '/', '-');
    // Made only where no directory of that name is yet, so two programs
    // never share one.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0;; ++attempt) {
        directory_ = parent / (stem + std::to_string(random()));
        // False means the name is taken, and another number is drawn; after 101 taken names the
        // constructor gives up. Other failures, such as a missing parent, throw from the call
        // itself.
        if (std::filesystem::create_directory(directory_)) {
            break;
        }
        if (attempt == 100) {
            throw std::filesystem::filesystem_error("cannot make a private directory", directory_,
                                                    std::make_error_code(std::errc::file_exists));
        }
    }
    // Sets mode 0700 whatever the umask allowed at creation.
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
    std::filesystem::current_path(directory_);
}

PrivateDirectory::~PrivateDirectory() {
    // Goes back first, so that the process is not left in a folder that no longer exists.
    // Directories that overlap in time must therefore end in the reverse order of their making.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
}

std::string SaveDirectoryTest::readSave() {
    return readFile(std::string(SAVE_FILE_NAME));
}

void SaveDirectoryTest::writeSave(std::string_view bytes) {
    writeFile(std::string(SAVE_FILE_NAME), bytes);
}

// The order is whatever the file system gives, so a test that expects several names has to sort
// them.
std::vector<std::string> SaveDirectoryTest::filesHere() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(here())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> SaveDirectoryTest::everythingHere() const {
    std::set<std::string> names;
    std::vector<std::filesystem::path> directories{here()};
    while (!directories.empty()) {
        const auto directory = directories.back();
        directories.pop_back();
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.insert(entry.path().lexically_relative(here()).string());
            // symlink_status looks at the link itself, so a link to a folder is listed but not
            // entered, and a loop of links cannot keep the walk going.
            if (std::filesystem::is_directory(std::filesystem::symlink_status(entry.path()))) {
                directories.push_back(entry.path());
            }
        }
    }
    return names;
}

std::string SaveDirectoryTest::play(std::vector<std::string> commands) {
    // The two blanks answer the pauses before the first prompt. The commands need not quit the
    // game, because running out of input also ends it with status 0.
    commands.insert(commands.begin(), {" ", " "});
    ScriptedConsole console(commands);
    EXPECT_EQ(runProgram(console), 0);
    return console.output();
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as empty, just like an empty one, so a test of existence
    // needs its own check.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, std::string_view bytes) {
    // A bare name such as "input" has no parent, and there is no folder to make.
    if (const auto parent = std::filesystem::path(path).parent_path(); !parent.empty()) {
        std::filesystem::create_directories(parent);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    // Line ends are dropped but a '\r' before them stays. "a\n\nb\n" gives "a", "" and "b", with
    // no empty line after the last line end.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

testing::AssertionResult hasLayout(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& layout) {
    // Equal sizes are required first, which keeps layout[i] within range below; the loop stops at
    // the first line that differs.
    bool same = actual.size() == layout.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = layout[i] == "*" ? !actual[i].empty() : actual[i] == layout[i];
    }
    if (same) {
        return testing::AssertionSuccess();
    }
    auto result = testing::AssertionFailure() << "printed:\n";
    for (const auto& line : actual) {
        result << "  [" << line << "]\n";
    }
    result << "expected:\n";
    for (const auto& line : layout) {
        result << "  [" << line << "]\n";
    }
    return result;
}

} // namespace bosco
