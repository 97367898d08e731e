#include "interpreter/RuleLookup.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldLoader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace bosco {
namespace {

// A small world whose rules lead to the look line (routine 4), to taking
// (routine 2) or to the fallback line of code 86, so the output shows which
// key won and whether the at-hand test stopped it.
constexpr std::string_view FIXTURE =
    "GUARDA,10\rMURO,76\rNEBBIA,65\rPALA,41\rPRENDI,8\rSALTA,34\rSPARA,23\rTOCCA,33\rFD\r"
    "\"in un bosco\",\"000000000000\"\r\"davanti a un muro\",\"000000000000\"\rFM\r"
    "834,86\r899,-2\r1000,4\r1041,-86\r1065,4\r1099,-4\r2300,86\r3400,-4\r"
    "20899,4\r21065,-4\r21076,-4\rFA\r"
    "\"una pala\",41,1\r\"un muro\",76,-2\r\"un muro crollato\",76,-99\rFO";

struct LookupCase {
    const char* name;
    int room;
    int verb;
    int noun;
    const char* printed;
    const char* message;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolveCommand : public testing::TestWithParam<LookupCase> {};

TEST_P(ResolveCommand, TriesTheFourKeysInOrder) {
    static const World world = readWorld(FIXTURE);
    const auto& c = GetParam();
    ScriptedConsole console;
    Game game(console, world);
    game.state.currentRoom = c.room;
    EXPECT_EQ(resolveCommand(game, c.verb, c.noun), c.message);
    EXPECT_EQ(console.output(), c.printed);
}

const char* const LOOK = "Non noto nulla di particolare.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveCommand,
    testing::Values(
        LookupCase{"NoNounTakesTheGeneralKey", 1, 10, 0, LOOK, ""},
        LookupCase{"TheRoomKeyWinsOverTheGeneralOne", 2, 10, 76, LOOK, ""},
        LookupCase{"ARoomRuleIsFinalEvenWhenNothingIsAtHand", 2, 10, 65, "- Qui non ne vedo.\n",
                   ""},
        LookupCase{"AnyNounInTheRoomBeforeTheGeneralNoun", 2, 8, 41, LOOK, ""},
        LookupCase{"ThePositiveGeneralNounNeedsNothingAtHand", 1, 10, 65, LOOK, ""},
        LookupCase{"TheGeneralAnyNounWithTheObjectAtHand", 1, 8, 41, "Fatto.\n", ""},
        LookupCase{"TheGeneralAnyNounWithNothingAtHand", 2, 10, 65 + 1, "- Qui non ne vedo.\n", ""},
        LookupCase{"ANounNeverFallsBackToTheNoNounKey", 1, 23, 41, "", "- Ma non dire scemenze."},
        LookupCase{"AVerbWithoutRules", 1, 33, 0, "", "- Ma non dire scemenze."},
        LookupCase{"ACodeBeyond85PrintsTheFallback", 1, 23, 0, " 86  ???\n", ""},
        LookupCase{"TheSignIsDroppedBeforeTheFallback", 1, 10, 41, " 86  ???\n", ""},
        LookupCase{"APositiveCodeBeyond85NeedsNothingAtHand", 1, 8, 34, " 86  ???\n", ""},
        // The sign asks for an object at hand only where the command names one.
        LookupCase{"ANegativeCodeWithoutANounIsPrintedAsItStands", 1, 34, 0, "-4  ???\n", ""}),
    [](const auto& info) { return info.param.name; });

TEST(ObjectAtHand, TheLowestNumberedObjectCarriedOrInViewWins) {
    static const World world = readWorld(FIXTURE);
    ScriptedConsole console;
    Game game(console, world);
    game.state.currentRoom = 2;
    EXPECT_EQ(objectAtHand(game, 76), 2); // fixed in room 2
    EXPECT_EQ(objectAtHand(game, 41), 0); // lying in room 1
    game.location(1) = CARRIED;
    EXPECT_EQ(objectAtHand(game, 41), 1);
    game.location(2) = OUT_OF_PLAY;
    game.location(3) = 2;
    EXPECT_EQ(objectAtHand(game, 76), 3);
    game.location(3) = OUT_OF_PLAY;
    EXPECT_EQ(objectAtHand(game, 76), 0);
}

// One command, room 1 GUARDA PALA, with all four of its keys in the table,
// each giving its own fallback line; taking the winner away each time shows
// the order in which the keys are tried.
TEST(ResolveCommand, TheFourKeysOfOneCommandWinInTurn) {
    const Rule cascade[] = {{11041, 86}, {11099, 87}, {1041, 88}, {1099, 89}};
    for (std::size_t first = 0; first < std::size(cascade); ++first) {
        std::vector<Rule> rules(cascade + first, std::end(cascade));
        std::sort(rules.begin(), rules.end(),
                  [](const Rule& a, const Rule& b) { return a.key < b.key; });
        std::string text = "GUARDA,10\rPALA,41\rFD\r\"in un bosco\",\"000000000000\"\rFM\r";
        for (const auto& rule : rules) {
            text += std::to_string(rule.key) + "," + std::to_string(rule.code) + "\r";
        }
        const World world = readWorld(text + "FA\r\"una pala\",41,1\rFO");
        ScriptedConsole console;
        Game game(console, world);
        game.state.currentRoom = 1;
        EXPECT_EQ(resolveCommand(game, 10, 41), "");
        std::ostringstream fallback;
        fallback << ' ' << cascade[first].code << "  ???\n";
        EXPECT_EQ(console.output(), fallback.str()) << "from key " << cascade[first].key;
    }
}

TEST(TakeObject, SceneryInTheRoomCannotBeTaken) {
    const World world = readWorld("MURO,76\rPRENDI,8\rFD\r\"davanti a un muro\",\"000000000000\"\r"
                                  "FM\r899,-2\rFA\r\"un muro\",76,-1\rFO");
    ScriptedConsole console;
    Game game(console, world);
    game.state.currentRoom = 1;
    EXPECT_EQ(resolveCommand(game, 8, 76), "");
    EXPECT_EQ(console.output(), "- Non e' possibile.\n");
    EXPECT_EQ(game.location(1), -1);
}

} // namespace
} // namespace bosco
