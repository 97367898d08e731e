// What must hold across the shipped tables, so that a mistyped rule key or a
// slipped sign in the middle of them cannot pass unnoticed.

#include "interpreter/Parser.hpp"
#include "interpreter/RuleLookup.hpp"
#include "story/Story.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace bosco {
namespace {

struct KeyParts {
    int room;
    int verb;
    int noun;
};

KeyParts partsOf(RuleKey key) {
    return {key / 10000, key / 100 % 100, key % 100};
}

std::set<int> codesWithAWord(const World& world) {
    std::set<int> codes;
    for (const auto& entry : world.vocabulary) {
        codes.insert(entry.code);
    }
    return codes;
}

// A word the parser takes as this verb: an infinitive-looking one would be
// turned away before its code is looked at.
std::string verbWordFor(const World& world, int code) {
    for (const auto& entry : world.vocabulary) {
        if (entry.code == code && !entry.word.ends_with("RE")) {
            return std::string(entry.word);
        }
    }
    return {};
}

std::string nounWordFor(const World& world, int code) {
    for (const auto& entry : world.vocabulary) {
        if (entry.code == code) {
            return std::string(entry.word);
        }
    }
    return {};
}

bool someObjectIsNamed(const World& world, int noun) {
    for (const auto& object : world.objects) {
        if (object.noun == noun) {
            return true;
        }
    }
    return false;
}

TEST(WorldInvariants, EveryRuleCanBeReachedByATypedCommand) {
    const auto& world = shippedWorld();
    const auto codes = codesWithAWord(world);
    for (const auto& rule : world.rules) {
        SCOPED_TRACE(testing::Message() << "rule " << rule.key << " -> " << rule.code);
        const auto [room, verb, noun] = partsOf(rule.key);
        EXPECT_TRUE(room >= 0 && room <= world.roomCount());
        // The first word that is not a filler is the verb, so a filler code
        // can never be one.
        EXPECT_NE(verb, FILLER_CODE);
        EXPECT_NE(verbWordFor(world, verb), "");
        // Directions and fillers are skipped before the noun: a rule for
        // either as its noun would never be found.
        if (noun != NO_WORD && noun != ANY_NOUN) {
            EXPECT_GT(noun, FILLER_CODE);
            EXPECT_TRUE(codes.contains(noun));
        }
        // An at-hand demand for a noun that names no object always fails.
        if (noun != NO_WORD && noun != ANY_NOUN && rule.code < 0) {
            EXPECT_TRUE(someObjectIsNamed(world, noun));
        }
    }
}

TEST(WorldInvariants, EveryObjectIsNamedByAWordThatCanBeItsNoun) {
    const auto& world = shippedWorld();
    const auto codes = codesWithAWord(world);
    for (int object = 1; object <= world.objectCount(); ++object) {
        const int noun = world.object(object).noun;
        EXPECT_TRUE(codes.contains(noun)) << "object " << object;
        EXPECT_GT(noun, FILLER_CODE) << "object " << object;
    }
}

// Where a room rule takes a direction word without a noun, the exit string
// is never read: these are the only places where moving is scripted.
TEST(WorldInvariants, TheScriptedMovesAreTheOnlyRoomRulesForDirections) {
    using Move = std::tuple<int, int, int>; // room, direction, routine
    const std::set<Move> expected = {
        {6, 1, 51},  {8, 6, 39},  {14, 3, 53}, {21, 1, 54}, {21, 2, 54}, {21, 3, 54},
        {21, 4, 54}, {21, 5, 54}, {21, 6, 54}, {23, 4, 53}, {24, 3, 56}, {25, 1, 58},
    };
    std::set<Move> found;
    for (const auto& rule : shippedWorld().rules) {
        const auto [room, verb, noun] = partsOf(rule.key);
        if (room != 0 && verb >= 1 && verb <= LAST_DIRECTION) {
            EXPECT_EQ(noun, NO_WORD) << "rule " << rule.key;
            found.insert({room, verb, rule.code});
        }
    }
    EXPECT_EQ(found, expected);
    // The general moves read the exit string for every direction.
    for (int direction = 1; direction <= LAST_DIRECTION; ++direction) {
        EXPECT_EQ(findRule(shippedWorld(), ruleKey(0, direction, NO_WORD)), 1) << direction;
    }
}

// ---------------------------------------------------------------------------
// The at-hand signs, through play: every rule with a noun that names objects
// is tried with none of them in sight. Only the commands below answer for
// themselves then; every other one must stop at "- Qui non ne vedo.".

struct AnswerWithoutTheObject {
    int room; // 0: any room
    const char* command;
    std::vector<std::string> answer;
};

const std::string TAKE_SCENERY = "Non dire fesserie.";
const std::string NO_MATCHES = "Non hai dei fiammiferi.";
const std::string WALL = "E' un alto muro di mattoni di cemento.";

const AnswerWithoutTheObject ANSWERED_ANYWAY[] = {
    {0, "PRENDI IL MURO", {TAKE_SCENERY}},
    {0, "PRENDI LE LAPIDI", {TAKE_SCENERY}},
    {0, "PRENDI L'INSEGNA", {TAKE_SCENERY}},
    {0, "PRENDI L'ALTARE", {TAKE_SCENERY}},
    {0, "PRENDI IL CANCELLO", {TAKE_SCENERY}},
    {0, "PRENDI LE MONTAGNE", {TAKE_SCENERY}},
    {0, "GUARDA L'ALTARE", {"E' un altare di pietra levigata, senza fregi o ornamenti."}},
    {0, "BRUCIA IL MESSAGGIO", {NO_MATCHES}},
    {0, "ACCENDI I FIAMMIFERI", {NO_MATCHES}},
    {0, "ANNUSA I FRUTTI", {"Il profumo è inebriante e stuzzica il palato."}},
    {6, "GUARDA I LUPI", {"Qui non ne vedo."}},
    {14, "GUARDA IL MURO", {WALL, "*"}},
    {23, "GUARDA IL MURO", {WALL, "*"}},
};

// Plays one command line in `room` with every object named `noun` out of
// play; what it printed, the complaint for the message slot included.
std::vector<std::string> playWithout(int room, int noun, std::string_view commandLine) {
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = room;
    for (int object = 1; object <= game.world.objectCount(); ++object) {
        if (game.world.object(object).noun == noun) {
            game.location(object) = OUT_OF_PLAY;
        }
    }
    try {
        return linesOf(playCommand(console, game, commandLine));
    } catch (const ProgramEnd&) { // a death ran out of input at its pause
    } catch (const ProgramRestart&) {
    }
    return linesOf(afterTypedLine(console.output()));
}

// A room with no rule of its own, where only the general rules answer.
int roomWithoutRules(const World& world) {
    std::set<int> withRules;
    for (const auto& rule : world.rules) {
        withRules.insert(partsOf(rule.key).room);
    }
    for (int room = 1; room <= world.roomCount(); ++room) {
        if (!withRules.contains(room)) {
            return room;
        }
    }
    return 0;
}

TEST(AtHandSigns, OnlyTheListedCommandsAnswerWithNothingInSight) {
    const auto& world = shippedWorld();
    const int plainRoom = roomWithoutRules(world);
    ASSERT_NE(plainRoom, 0);

    std::set<std::tuple<int, int, int>> answering; // room, verb, noun
    int tried = 0;
    for (const auto& rule : world.rules) {
        const auto [room, verb, noun] = partsOf(rule.key);
        if (noun == NO_WORD || noun == ANY_NOUN || !someObjectIsNamed(world, noun)) {
            continue;
        }
        const auto command = verbWordFor(world, verb) + " " + nounWordFor(world, noun);
        const auto printed = playWithout(room == 0 ? plainRoom : room, noun, command);
        ++tried;
        if (printed != std::vector<std::string>{std::string(NOT_HERE)}) {
            answering.insert({room, verb, noun});
        }
    }
    EXPECT_GT(tried, 50);

    std::set<std::tuple<int, int, int>> listed;
    for (const auto& c : ANSWERED_ANYWAY) {
        const auto parsed = parseCommand(world, c.command);
        ASSERT_TRUE(parsed.understood()) << c.command;
        listed.insert({c.room, parsed.verbCode, parsed.nounCode});
    }
    EXPECT_EQ(answering, listed);
}

TEST(AtHandSigns, WhatTheListedCommandsAnswer) {
    const int plainRoom = roomWithoutRules(shippedWorld());
    for (const auto& c : ANSWERED_ANYWAY) {
        const auto parsed = parseCommand(shippedWorld(), c.command);
        const int room = c.room == 0 ? plainRoom : c.room;
        EXPECT_TRUE(hasLayout(playWithout(room, parsed.nounCode, c.command), c.answer))
            << c.command << " in room " << room;
    }
}

TEST(AtHandSigns, BurningTheMessageAsksForTheMatchesFirst) {
    // At the start the message lies at the fork and the matches in the hut:
    // from the first room the routine speaks, not the at-hand test.
    ScriptedConsole console;
    Game game(console, shippedWorld());
    game.state.currentRoom = 1;
    const auto parsed = parseCommand(game.world, "BRUCIA MESSAGGIO");
    ASSERT_TRUE(parsed.understood());
    EXPECT_EQ(resolveCommand(game, parsed.verbCode, parsed.nounCode), "");
    EXPECT_EQ(console.output(), "Non hai dei fiammiferi.\n");
}

} // namespace
} // namespace bosco
