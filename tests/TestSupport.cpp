#include "TestSupport.hpp"

#include "interpreter/Parser.hpp"
#include "interpreter/RuleLookup.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <sstream>

#include <unistd.h>

namespace bosco {

const World& shippedWorld() {
    static const World world = readWorld(worldDataText);
    return world;
}

void playCommand(Game& game, std::string_view commandLine) {
    const auto parsed = parseCommand(game.world, commandLine);
    const auto message = parsed.understood()
                             ? resolveCommand(game, parsed.verbCode, parsed.nounCode)
                             : parsed.message;
    if (!message.empty()) {
        game.say(message);
    }
}

PrivateDirectory::PrivateDirectory(const std::string& name)
    : previous_(std::filesystem::current_path()),
      directory_(std::filesystem::temp_directory_path() /
                 ("bosco-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
}

PrivateDirectory::~PrivateDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

testing::AssertionResult hasLayout(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& layout) {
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
