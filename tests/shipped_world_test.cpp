#include "console/ScriptedConsole.hpp"
#include "interpreter/RoutineTable.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <set>

namespace bosco {
namespace {

TEST(ShippedWorld, FillsItsTablesAndPassesTheOrderCheck) {
    ScriptedConsole console;
    const auto loaded = loadWorld(console, worldDataText);
    EXPECT_TRUE(loaded.inOrder);
    EXPECT_EQ(console.output(), "\nUn attimo di pazienza...\n\n\n\n");
    const auto& world = loaded.world;
    EXPECT_EQ(world.wordCount(), MAX_WORDS);
    EXPECT_EQ(world.roomCount(), 32);
    EXPECT_EQ(world.ruleCount(), MAX_RULES);
    EXPECT_EQ(world.objectCount(), 28);
}

TEST(ShippedWorld, FirstAndLastRows) {
    const auto& world = shippedWorld();
    EXPECT_EQ(world.word(1).word, "?");
    EXPECT_EQ(world.word(1).code, 13);
    EXPECT_EQ(world.word(world.wordCount()).word, "ZOMBI");
    EXPECT_EQ(world.word(world.wordCount()).code, 91);
    EXPECT_EQ(world.rule(1).key, 100);
    EXPECT_EQ(world.rule(world.ruleCount()).key, 291074);
    EXPECT_EQ(world.room(1).description, "in un bosco sconosciuto");
    EXPECT_EQ(world.object(28).description, "dei lupi famelici");
}

TEST(ShippedWorld, RulesNameRoutinesOneTo79And81And82) {
    std::set<int> named;
    for (const auto& rule : shippedWorld().rules) {
        named.insert(std::abs(rule.code));
    }
    std::set<int> expected;
    for (int n = 1; n <= 79; ++n) {
        expected.insert(n);
    }
    expected.insert({81, 82});
    EXPECT_EQ(named, expected);
}

TEST(ShippedWorld, RulesWithoutANounNeedNothingAtHand) {
    for (const auto& rule : shippedWorld().rules) {
        if (rule.key % 100 == 0) {
            EXPECT_GT(rule.code, 0) << rule.key;
        }
    }
}

TEST(ShippedWorld, ExitsLeadToRoomsOneTo31) {
    const auto& world = shippedWorld();
    for (int room = 1; room <= world.roomCount(); ++room) {
        for (int direction = 1; direction <= LAST_DIRECTION; ++direction) {
            const int exit = world.room(room).exit(direction);
            EXPECT_TRUE(exit >= 0 && exit <= 31) << "room " << room;
        }
    }
    EXPECT_EQ(world.room(21).exits, "000000000000");
}

TEST(ShippedWorld, RoomTwentyOneIsOneLongSentenceWithAccents) {
    const auto& description = shippedWorld().room(21).description;
    EXPECT_EQ(characterCount(description), 174u);
    EXPECT_TRUE(description.starts_with("ancora nel cimitero."));
    EXPECT_NE(description.find("à"), std::string::npos);
    EXPECT_NE(description.find("è"), std::string::npos);
    EXPECT_NE(description.back(), '.');
}

TEST(RoutineTable, EverySlotIsBoundOrLeftEmptyOnPurpose) {
    EXPECT_EQ(routineBinding(0), nullptr);
    EXPECT_EQ(routineBinding(86), nullptr);
    for (int unused : {80, 83, 84, 85}) {
        EXPECT_EQ(routineBinding(unused)->run, nullptr) << unused;
        EXPECT_TRUE(routineBinding(unused)->lines.empty()) << unused;
    }
}

} // namespace
} // namespace bosco
