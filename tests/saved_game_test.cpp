/*
 * Exercises saving and restoring at two levels. Some tests play whole sessions through the turn
 * loop and look for passages in the transcript; others build a GameState by hand, write it with
 * formatSavedGame and call parseSavedGame or restoreGame directly. Both kinds meet in the one save
 * file, so a test that loops over cases has to replace or remove that file before each restore.
 * The expected texts and numbers depend on the shipped world.
 */
#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "story/Story.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace bosco {
namespace {

namespace fs = std::filesystem;

class SavedGameTest : public SaveDirectoryTest {};

TEST_F(SavedGameTest, AFirstTurnSaveByteForByteAndSilently) {
    // "fine" asks to quit and "s" confirms it, so the session ends without running out of input.
    const auto out = play({"salva", "fine", "s"});
    EXPECT_EQ(readSave(), FIRST_TURN_SAVE);
    // The next turn's description follows the echoed command directly, which shows that saving
    // prints no message of its own.
    EXPECT_NE(out.find("Cosa devo fare ? salva\n\n\nSei in un bosco sconosciuto.\n\n\n"),
              std::string::npos);
    // The save must be the only file left, with no temporary one beside it.
    EXPECT_EQ(filesHere(), std::vector<std::string>{"VARNO.SIT"});
}

TEST_F(SavedGameTest, ALaterRunPicksUpWhereTheLastSaveLeft) {
    // The "s" after the second "salva" is played too late to reach the file, which still has room
    // 4 at the start of its last line.
    play({"n", "salva", "n", "n", "prendi pala", "salva", "s", "fine", "s"});
    // The second save replaced the first: six event turns had run before it.
    EXPECT_TRUE(readSave().ends_with("\r\n4,0,44,94,169,0,0,0,0,0,0,0,0,0,0,0\r\n"));

    // One "inventario" and 44 looks give the timer more turns than it needs, so a second noise
    // would also show up in the transcript.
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
    // The search starts just past the "riprendi" prompt, so that one is not counted. The timer is
    // at 44 - 42 = 2 when the 42nd prompt appears and reaches 1 at the start of the following
    // turn, ahead of its prompt.
    std::size_t prompts = 0;
    for (auto at = out.find("Cosa devo fare ? ", restored + 1); at < noise;
         at = out.find("Cosa devo fare ? ", at + 1)) {
        ++prompts;
    }
    EXPECT_EQ(prompts, 42u);
}

TEST_F(SavedGameTest, TheWolvesComeBackOutOfTheirDen) {
    // The scene is set up by hand instead of being played up to: the player and object 28 are both
    // in room 6, with 4 left on the wolf timer.
    auto state = GameState::initial(shippedWorld());
    state.currentRoom = 6;
    state.location(28) = 6;
    state.wolfTimer = 4;
    writeSave(formatSavedGame(state));
    const auto out = play({"riprendi", "guarda lupi", "guarda lupi", "guarda lupi", "fine", "s"});
    // Each expected passage runs from the event line through the prompt to the reply, so it ties
    // the answer to "guarda lupi" to the stage the wolves have reached in that turn.
    EXPECT_NE(out.find("Vedo dei lupi famelici.\n\n\nCosa devo fare ? guarda lupi\n\n"
                       "Stanno divorando velocemente la carne.\n"),
              std::string::npos);
    EXPECT_NE(out.find("I lupi tornano dentro la grotta.\n\n\nCosa devo fare ? guarda lupi\n\n"
                       "Stanno tornando dentro la loro tana.\n"),
              std::string::npos);
}

TEST_F(SavedGameTest, TheNumbersCountWhateverSeparatesThem) {
    // The values differ from one another and include a carried object, a negative location and
    // 32767, so a number that is lost, shifted or stripped of its sign makes the comparison fail.
    auto state = GameState::initial(shippedWorld());
    state.currentRoom = 18;
    state.location(2) = CARRIED;
    state.location(17) = -18;
    state.spareTimer = 3;
    state.reservedValues = {1, -2, 3, 4, 5, 6, 7, 8, 9, 32767};
    const auto file = formatSavedGame(state);
    std::string commas;
    // Each line end becomes a comma and a blank, which puts the whole save on one line.
    for (char c : file) {
        commas += c == '\r' ? ',' : c == '\n' ? ' ' : c;
    }
    std::string spread;
    // The opposite layout: each comma becomes a line end, so the numbers of the last line are
    // spread over lines of their own.
    for (char c : file) {
        spread += c == ',' ? std::string("\r\n") : std::string(1, c);
    }
    // A tab is a blank as well: one before every separator changes nothing.
    std::string tabbed;
    for (char c : file) {
        tabbed += c == ' ' || c == ',' || c == '\r' ? std::string("\t") + c : std::string(1, c);
    }
    // The last layout adds text after the final number; reading stops once every value is filled,
    // so the extra numbers and words do no harm.
    for (const auto& layout : {file, commas, spread, tabbed, file + "1,2,3 and whatever follows"}) {
        const auto parsed = parseSavedGame(layout, shippedWorld());
        ASSERT_TRUE(parsed.has_value()) << layout;
        EXPECT_EQ(*parsed, state);
    }
}

TEST_F(SavedGameTest, ABadFileLeavesTheGameAsItWas) {
    // getline removes only the "\n", so adding it back keeps each "\r\n" whole and the pieces join
    // up to the original bytes.
    const auto lines = [] {
        std::vector<std::string> result;
        std::istringstream in(FIRST_TURN_SAVE);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line + "\n");
        }
        return result;
    }();
    // Joins the lines from index "from" up to but not including "to", so joined(1, 29) is the save
    // without its first line.
    auto joined = [&lines](std::size_t from, std::size_t to) {
        std::string text;
        for (auto i = from; i < to; ++i) {
            text += lines[i];
        }
        return text;
    };
    // Keeps the first 28 lines and replaces the 29th, which holds the room, the five timers and
    // the ten reserved values: 16 numbers in all.
    auto withLast = [&](std::string_view last) { return joined(0, 28) + std::string(last); };
    // An absent file is nullopt and an empty one is "", because the two give different messages.
    // Each damaged row spoils one thing in an otherwise good save; 32768, for instance, is one
    // more than the 32767 accepted in the layout test.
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
        // Without this the file of the previous case would still be there, and a case with no file
        // of its own would read it.
        fs::remove(std::string(SAVE_FILE_NAME));
        if (c.file) {
            writeSave(*c.file);
        }
        ScriptedConsole console;
        Game game(console, shippedWorld());
        // The game is moved away from its opening state first, so a failed restore that reset it,
        // or copied only part of the file, would differ from the copy taken below.
        game.state.currentRoom = 4;
        game.location(2) = CARRIED;
        const auto before = game.state;
        restoreGame(game);
        EXPECT_EQ(console.output(), std::string(c.message) + "\n") << c.name;
        EXPECT_EQ(game.state, before) << c.name;
    }
}

TEST_F(SavedGameTest, WithANounTheyAreNonsense) {
    const auto out = play({"salva pala", "load pala", "fine", "s"});
    EXPECT_NE(out.find("salva pala\n\n- Ma non dire scemenze.\n"), std::string::npos);
    EXPECT_NE(out.find("load pala\n\n- Ma non dire scemenze.\n"), std::string::npos);
    // The refused "salva pala" must not have written a file either.
    EXPECT_FALSE(fs::exists(std::string(SAVE_FILE_NAME)));
}

TEST_F(SavedGameTest, EveryEdgeStateIsSavedAfterATurnAndRestoredAgain) {
    constexpr int FLOOR = SAVED_VALUE_MIN;
    constexpr int TOP = SAVED_VALUE_MAX;
    // Each row gives a starting state, the change one turn makes to it, and the text that turn
    // prints. The T5 line is expected in the rows that set the spare timer to something other than
    // zero, and not in the two that leave it alone.
    const struct {
        const char* name;
        std::function<void(GameState&)> set;
        std::function<void(GameState&)> afterATurn;
        const char* eachTurnPrints;
    } cases[] = {
        {"every timer at the floor rests there",
         [](GameState& s) {
             // A timer already at the lowest value a save can hold must not count down further, or
             // the next save would hold a number outside the range.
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
             // The last room of the shipped world is the highest the player can be in, while
             // object locations are tried as far as MAX_ROOMS in both signs.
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
        // Timers at zero stay there and print nothing, so the output and the changes come from the
        // row alone. This has to come before c.set, which may give them other values.
        start.noiseAheadTimer = start.watcherTimer = start.noiseBehindTimer = 0;
        c.set(start);
        // Copied after the row's own settings, so afterATurn needs to name only what the turn
        // changes.
        auto expected = start;
        c.afterATurn(expected);
        writeSave(formatSavedGame(start));

        ScriptedConsole console;
        Game game(console, shippedWorld());
        restoreGame(game);
        // Stops here if the restore itself went wrong, since the later checks would then say
        // nothing about the turn or the save.
        ASSERT_EQ(game.state, start) << c.name;
        runEndOfTurnEvents(game);
        // Overwrites the file written from the starting state, so the second restore below reads
        // the state after the turn.
        saveGame(game);
        // Covers the restore, the turn and the save together: only the turn may have printed
        // anything.
        EXPECT_EQ(console.output(), c.eachTurnPrints) << c.name;
        EXPECT_EQ(game.state, expected) << c.name;

        ScriptedConsole laterConsole;
        // A fresh game on its own console stands for a later run, with nothing carried over but
        // the file.
        Game later(laterConsole, shippedWorld());
        restoreGame(later);
        EXPECT_EQ(laterConsole.output(), "") << c.name;
        EXPECT_EQ(later.state, expected) << c.name;
        // A second turn from the restored state prints the same text, so a timer resting at the
        // floor or counting below zero still fires after a save.
        runEndOfTurnEvents(later);
        EXPECT_EQ(laterConsole.output(), c.eachTurnPrints) << c.name;
    }
}

} // namespace
} // namespace bosco
