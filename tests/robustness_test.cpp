#include "interpreter/TurnLoop.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <random>

namespace bosco {
namespace {

// Any line a player may type, from real words to stray bytes.
std::string randomLine(std::mt19937& random, const World& world) {
    std::string line;
    const int words = std::uniform_int_distribution(0, 4)(random);
    for (int i = 0; i < words; ++i) {
        switch (std::uniform_int_distribution(0, 5)(random)) {
        case 0: {
            const int length = std::uniform_int_distribution(0, 300)(random);
            for (int k = 0; k < length; ++k) {
                line += static_cast<char>(std::uniform_int_distribution(1, 255)(random));
            }
            break;
        }
        case 1:
            line += std::vector<std::string>{"s", "n", " ", "", "\"", ",", "'", "è"}
                [std::uniform_int_distribution<std::size_t>(0, 7)(random)];
            break;
        default: {
            const auto& word = world.vocabulary[std::uniform_int_distribution<std::size_t>(
                0, world.vocabulary.size() - 1)(random)];
            line += word.word;
        }
        }
        line += ' ';
    }
    return line;
}

// Whatever is typed, the game keeps within 80 columns and ends cleanly:
// quitting, winning, dying without another game, or running out of input.
TEST(Robustness, RandomInputNeverBreaksTheGame) {
    // Random lines may well save the game.
    const PrivateDirectory directory("random-input");
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::string> input;
        for (int i = 0; i < 400; ++i) {
            input.push_back(randomLine(random, shippedWorld()));
        }
        ScriptedConsole console(input);
        EXPECT_EQ(runProgram(console), 0) << "seed " << seed;
        for (const auto& line : linesOf(console.output())) {
            ASSERT_LE(characterCount(line), 80u) << "seed " << seed << ": " << line;
        }
    }
}

} // namespace
} // namespace bosco
