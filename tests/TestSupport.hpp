#pragma once

#include "model/Game.hpp"
#include "world/World.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bosco {

// The shipped world, read once for the whole test program.
const World& shippedWorld();

// One typed line, parsed, looked up and answered as a turn answers it; the
// turn loop's complaint for the message slot is printed at once.
void playCommand(Game& game, std::string_view commandLine);

// A fresh directory of its own, made the current one for as long as the
// object lives: the game reads and writes VARNO.SIT in the current directory.
class PrivateDirectory {
public:
    explicit PrivateDirectory(const std::string& name);
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::filesystem::path& path() const { return directory_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

// A text cut at its line ends.
std::vector<std::string> linesOf(std::string_view text);

// Lines against a layout: exact lines, "" for a blank line, "*" for a line
// of our own wording, which must be there and must not be blank.
testing::AssertionResult hasLayout(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& layout);

} // namespace bosco
