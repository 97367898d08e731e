// The wood's own time between commands, and the lines of a death.

#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "story/Story.hpp"
#include "story/StoryPlaces.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bosco {
namespace {

using namespace objects;
using namespace rooms;

TEST(EndOfTurnEvents, EventsOfOneTurnComeInTheTimersOrder) {
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = DEN_MOUTH;
    game.location(WOLVES) = DEN_MOUTH;
    // From 2, one call makes each of these four timers speak. The spare timer speaks from any
    // value but 0, so 1 is enough for it.
    game.state.wolfTimer = 2;
    game.state.noiseAheadTimer = 2;
    game.state.watcherTimer = 2;
    game.state.noiseBehindTimer = 2;
    game.state.spareTimer = 1;
    runEndOfTurnEvents(game);
    EXPECT_EQ(console.output(), "I lupi tornano dentro la grotta.\n"
                                "Ho sentito un rumore davanti a me!!!\n"
                                "Qualcuno mi sta osservando!!!\n"
                                "Ho sentito un rumore alle mie spalle!!!\n"
                                "\n"
                                "T5\n");
}

TEST(EndOfTurnEvents, TheWolvesKillingInTheDenStopTheOtherTimers) {
    ScriptedConsole console; // no key for the death's pause: the program ends there
    Game game(console, shippedWorld());
    game.state.currentRoom = DEN;
    game.state.wolfTimer = 2;
    game.state.noiseAheadTimer = 2;
    game.state.spareTimer = 5;
    EXPECT_THROW(runEndOfTurnEvents(game), ProgramEnd);
    // The wolves' timer has already gone from 2 to 1 when the death throws, while the other two
    // keep their values: the wolves come first and the exception skips the rest.
    EXPECT_EQ(game.state.wolfTimer, 1);
    EXPECT_EQ(game.state.noiseAheadTimer, 2);
    EXPECT_EQ(game.state.spareTimer, 5);
    EXPECT_EQ(console.output().find("Ho sentito"), std::string::npos);
    EXPECT_EQ(console.output().find("T5"), std::string::npos);
}

// The spare timer runs only when a restored game sets it; it speaks in
// every turn it is counted, whatever its value, and stops at 0.
class SpareTimer : public testing::TestWithParam<std::pair<int, int>> {
private:
    // Named after the restored value, so the three instances keep their save files apart; as a
    // member it exists before the test body writes the file.
    const PrivateDirectory directory_{"spare-" + std::to_string(GetParam().first)};
};

TEST_P(SpareTimer, SaysT5AfterAnEmptyLineInEachTurnItIsCounted) {
    const auto [restored, turnsWithT5] = GetParam();
    auto state = GameState::initial(shippedWorld());
    state.currentRoom = 1;
    // These three start high enough to stay silent for the four turns, leaving T5 as the only
    // event text.
    state.noiseAheadTimer = 40;
    state.watcherTimer = 90;
    state.noiseBehindTimer = 165;
    state.spareTimer = restored;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // runProgram reads it.
    std::ofstream(std::string(SAVE_FILE_NAME), std::ios::binary) << formatSavedGame(state);

    // The two spaces are used up before the first prompt. The restored game then runs four turns:
    // three times "guarda", then "fine" confirmed with "s".
    ScriptedConsole console({" ", " ", "riprendi", "guarda", "guarda", "guarda", "fine", "s"});
    EXPECT_EQ(runProgram(console), 0);

    const std::string room = "\nSei in un bosco sconosciuto.\n";
    std::string expected = "Cosa devo fare ? riprendi\n\n";
    for (int turn = 1; turn <= 4; ++turn) {
        // From 2 the timer speaks in turns 1 and 2 and then rests at 0. From -1 counting down
        // leads away from 0, so all four turns have T5.
        expected += room + (turn <= turnsWithT5 ? "\nT5\n" : "") + "\n\nCosa devo fare ? ";
        expected += turn < 4 ? "guarda\n\nNon noto nulla di particolare.\n"
                             : "fine\n\nVuoi smettere di giocare ? s\n\n";
    }
    const auto& out = console.output();
    const auto at = out.find("Cosa devo fare ? riprendi");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at), expected);
}

INSTANTIATE_TEST_SUITE_P(RestoredValues, SpareTimer,
                         testing::Values(std::pair{2, 2}, std::pair{-1, 4}, std::pair{0, 0}),
                         [](const auto& info) {
                             // Test names cannot hold a minus sign, so -1 becomes "FromMinus1".
                             const int value = info.param.first;
                             return "From" + (value < 0 ? "Minus" + std::to_string(-value)
                                                        : std::to_string(value));
                         });

TEST(PlayerDies, SixDeathLinesWithTheirIndents) {
    ScriptedConsole console({" ", "n"});
    Game game(console, shippedWorld());
    EXPECT_THROW(playerDies(game), ProgramEnd);
    const auto lines = linesOf(console.output());
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_TRUE(
        hasLayout(lines, {"", "- Premi <spazio> per continuare -", "", "", "*", "*", "*", "*", "*",
                          "*", "", "Vuoi giocare ancora ? n", "", "", "Ciao!", ""}));
    const std::size_t indents[] = {14, 0, 5, 11, 0, 34};
    for (std::size_t i = 0; i < std::size(indents); ++i) {
        // The six death lines are the starred entries 4 to 9 of the layout above, so indents[0]
        // belongs to lines[4].
        const auto& line = lines[4 + i];
        EXPECT_EQ(line.find_first_not_of(' '), indents[i]) << "death line " << i + 1;
        EXPECT_NE(line.back(), ' ') << "death line " << i + 1;
    }
    EXPECT_EQ(lines[4], "              Ora sei morto.");
}

} // namespace
} // namespace bosco
