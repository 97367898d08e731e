/*
 * Checks the world text built into the program against the numbers the rest of the code relies on.
 * One test parses the text afresh with loadWorld to see the order flag and what the console shows;
 * the other world tests read the tables through shippedWorld(). Rows count from 1, so a row
 * constant in rooms or objects is right only while its description stays on that row. The last
 * test turns to the routine table and covers the slots that no rule names.
 */
#include "interpreter/RoutineTable.hpp"
#include "story/StoryPlaces.hpp"
#include "support/ScriptedConsole.hpp"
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
    // Words and rules must fill their tables exactly to the capacity constants, while rooms and
    // objects are plain counts that change here whenever a row is added.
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
        // The sign of a rule's code is dropped, since only its size is the routine number. The set
        // merges repeats, so the comparison catches both a missing and an unexpected routine.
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
        // The last two digits of a key are the noun: 291074 % 100 is 74, while 100 % 100 is 0, a
        // command without a noun. Such a rule must have a positive code.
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
            // 0 is accepted beside the room numbers, but 32 is not: the last room must stay out of
            // reach of the exits.
            EXPECT_TRUE(exit >= 0 && exit <= 31) << "room " << room;
        }
    }
    EXPECT_EQ(world.room(21).exits, "000000000000");
}

TEST(ShippedWorld, RoomTwentyOneIsOneLongSentenceWithAccents) {
    const auto& description = shippedWorld().room(21).description;
    // Characters are counted, not bytes, because an accented letter takes two bytes in UTF-8.
    EXPECT_EQ(characterCount(description), 174u);
    EXPECT_TRUE(description.starts_with("ancora nel cimitero."));
    EXPECT_NE(description.find("à"), std::string::npos);
    EXPECT_NE(description.find("è"), std::string::npos);
    // The line that shows a room adds the full stop itself, so one here would be printed twice.
    EXPECT_NE(description.back(), '.');
}

// The story names rooms and objects by their rows: a row moved or slipped in
// the world text shows here, by the description that row must hold.
struct NamedRow {
    const char* name;
    int row;
    std::string_view description;
};

TEST(ShippedWorld, EveryRoomTheStoryNamesIsItsRow) {
    const NamedRow named[] = {
        {"DEN_MOUTH", rooms::DEN_MOUTH, "all'imboccatura di una grotta"},
        {"DEN", rooms::DEN, "nella tana dei lupi"},
        {"CAVE", rooms::CAVE, "dentro la grotta"},
        {"CEMETERY", rooms::CEMETERY, "in un cimitero che si estende verso sud e verso ovest"},
        {"ZOMBIE_GRAVEYARD", rooms::ZOMBIE_GRAVEYARD, "ancora nel cimitero. Inciampi"},
        {"GARDEN_ENTRANCE", rooms::GARDEN_ENTRANCE, "all'ingresso di un giardino buio"},
        {"PHANTOM_ROOM", PHANTOM_ROOM, "nella stanza fantasma"},
    };
    for (const auto& room : named) {
        ASSERT_LE(room.row, shippedWorld().roomCount()) << room.name;
        // Only the opening words are compared, which lets the table quote the start of a long
        // description.
        EXPECT_TRUE(shippedWorld().room(room.row).description.starts_with(room.description))
            << room.name << " is room " << room.row << ": "
            << shippedWorld().room(room.row).description;
    }
}

TEST(ShippedWorld, EveryObjectTheStoryNamesIsItsRow) {
    const NamedRow named[] = {
        {"MESSAGE", objects::MESSAGE, "un messaggio accartocciato"},
        {"SHOVEL", objects::SHOVEL, "una pala arrugginita"},
        {"BOX", objects::BOX, "una cassetta di legno"},
        {"FRUIT", objects::FRUIT, "dei frutti succulenti"},
        {"KEY", objects::KEY, "una grossa chiave"},
        {"TALISMAN", objects::TALISMAN, "un talismano"},
        {"PISTOL", objects::PISTOL, "una pistola arrugginita"},
        {"CHALICE", objects::CHALICE, "un calice dorato"},
        {"GRAVE", objects::GRAVE, "una fossa scavata di recente"},
        {"CLOSED_COFFIN", objects::CLOSED_COFFIN, "una bara dentro la fossa"},
        {"OPEN_COFFIN", objects::OPEN_COFFIN, "una bara aperta dentro la fossa"},
        {"CORPSE", objects::CORPSE, "un cadavere in putrefazione"},
        {"MEAT", objects::MEAT, "della carne in putrefazione"},
        {"CLOSED_GATE", objects::CLOSED_GATE, "un cancello in ferro battuto chiuso"},
        {"OPEN_GATE", objects::OPEN_GATE, "un cancello in ferro battuto aperto"},
        {"MUSH", objects::MUSH, "della pappetta di frutta"},
        {"FULL_CHALICE", objects::FULL_CHALICE, "un calice dorato pieno"},
        {"MATCHES", objects::MATCHES, "dei fiammiferi"},
        {"WOLVES", objects::WOLVES, "dei lupi famelici"},
    };
    for (const auto& object : named) {
        ASSERT_LE(object.row, shippedWorld().objectCount()) << object.name;
        // Whole descriptions are compared because "un calice dorato" also begins "un calice dorato
        // pieno", so a prefix test could take one chalice for the other.
        EXPECT_EQ(shippedWorld().object(object.row).description, object.description)
            << object.name << " is object " << object.row;
    }
}

TEST(RoutineTable, EverySlotIsBoundOrLeftEmptyOnPurpose) {
    EXPECT_EQ(routineBinding(0), nullptr);
    EXPECT_EQ(routineBinding(86), nullptr);
    // These slots lie inside the table, so a binding exists, but it holds neither a function nor
    // lines.
    for (int unused : {80, 83, 84, 85}) {
        EXPECT_EQ(routineBinding(unused)->function(), nullptr) << unused;
        EXPECT_TRUE(routineBinding(unused)->lines().empty()) << unused;
    }
}

} // namespace
} // namespace bosco
