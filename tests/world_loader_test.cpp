/*
 * Reads small hand-written world texts with readWorld and checks either the tables that come out
 * or the words and line number of the WorldTextError thrown. A text holds words, rooms, rules and
 * objects in that order, ended by the items FD, FM, FA and FO. Helpers build such texts and turn
 * the exception into a string, so that most tests of defects are plain tables of input and
 * message. The last tests take the loaded tables on to checkTableOrder and loadWorld, and compare
 * what these print on a scripted console.
 */
#include "support/ScriptedConsole.hpp"
#include "world/WorldLoader.hpp"

#include <gtest/gtest.h>

namespace bosco {
namespace {

// A whole world text around the given sections.
std::string worldText(std::string_view words, std::string_view rooms = "FM",
                      std::string_view rules = "FA", std::string_view objects = "FO") {
    return std::string(words) + "\r" + std::string(rooms) + "\r" + std::string(rules) + "\r" +
           std::string(objects) + "\r";
}

// The report on a defective text; empty when it reads without complaint.
std::string defectOf(const std::string& text) {
    // Only a WorldTextError becomes a report; another kind of exception escapes and fails the
    // test. A text wrongly accepted gives an empty string, which matches none of the expected
    // messages.
    try {
        readWorld(text);
        return {};
    } catch (const WorldTextError& error) {
        return error.what();
    }
}

TEST(WorldLoader, ReadsQuotedAndBareItemsAcrossCommasAndLineEnds) {
    // Rows are not tied to lines: the second word has its code on the next line, and two rules
    // share one line. Text between a closing quote and the next comma, such as "ignored", is
    // dropped.
    const auto world = readWorld("NORD,1,PALA,41\r"
                                 "SUD\r2\n"
                                 "  GUARDA ,10\r\n"
                                 "FD\r"
                                 "\"in un bosco, di notte\",  \"020000000000\"\r"
                                 "  \"ad un bivio\" ignored, \"000100000000\"\r"
                                 "FM\r"
                                 "00100,1\r"
                                 "  200 ,1, 1041,-10\r"
                                 "FA\r"
                                 "\"una pala\",41,-2\r"
                                 "\"un'asta\",,\r"
                                 "FO");
    ASSERT_EQ(world.wordCount(), 4);
    EXPECT_EQ(world.word(3).word, "SUD");
    EXPECT_EQ(world.word(3).code, 2);
    EXPECT_EQ(world.word(4).word, "GUARDA"); // trailing blanks of a bare item go
    ASSERT_EQ(world.roomCount(), 2);
    EXPECT_EQ(world.room(1).description, "in un bosco, di notte");
    EXPECT_EQ(world.room(2).description, "ad un bivio");
    // The first two digits of "020000000000" are exit 1, hence room 2.
    EXPECT_EQ(world.room(1).exit(1), 2);
    ASSERT_EQ(world.ruleCount(), 3);
    EXPECT_EQ(world.rule(1).key, 100);
    EXPECT_EQ(world.rule(2).key, 200);
    EXPECT_EQ(world.rule(3).code, -10);
    ASSERT_EQ(world.objectCount(), 2);
    EXPECT_EQ(world.object(1).initialLocation, -2);
    EXPECT_EQ(world.object(2).noun, 0); // an empty number item reads as 0
    EXPECT_EQ(world.object(2).initialLocation, 0);
}

// The markers are items like the others, so commas can part them as well as line ends.
TEST(WorldLoader, ASectionThatIsOnlyItsMarkerIsEmpty) {
    const auto world = readWorld("FD,FM,FA,FO");
    EXPECT_EQ(world.wordCount(), 0);
    EXPECT_EQ(world.roomCount(), 0);
    EXPECT_EQ(world.ruleCount(), 0);
    EXPECT_EQ(world.objectCount(), 0);
}

TEST(WorldLoader, AQuotedMarkerStillEndsItsSection) {
    EXPECT_EQ(readWorld("\"FD\",FM,FA,FO").wordCount(), 0);
}

// Gives `count` copies of a row, used below to go just one past a table's limit: 155 words where
// 154 are allowed.
std::string manyRows(std::string_view row, int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += std::string(row) + "\r";
    }
    return rows;
}

// Here only a telling fragment of each message is checked; the tests further down compare whole
// messages. The limits are tried from just outside where that is cheap: 163 rules for 162, 51
// objects for 50, location 99 for 98, and exits of 11 and 13 digits around the right 12. The code
// 40000 fits 32 bits but not a signed 16-bit number, whose top is 32767.
TEST(WorldLoader, RejectsADefectiveText) {
    const struct {
        const char* name;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"empty", "", "ends"},
        {"no vocabulary marker", "NORD,1\r", "\"FD\""},
        {"no rooms marker", "FD\r\"a\",\"000000000000\"", "\"FM\""},
        {"no objects marker", "FD,FM,FA\r\"una pala\",41,4\r", "\"FO\""},
        {"a row cut short", "FD,FM,FA\r\"una pala\",41", "location"},
        {"too many words", worldText(manyRows("A,1", 155) + "FD"), "154"},
        {"too many rules", worldText("FD", "FM", manyRows("100,1", 163) + "FA"), "162"},
        {"too many objects", worldText("FD", "FM", "FA", manyRows("\"x\",1,1", 51) + "FO"), "50"},
        {"a word code that is no number", worldText("NORD,uno\rFD"), "not a number"},
        {"a quoted code", worldText("NORD,\"1\"\rFD"), "quoted"},
        {"a code beyond 16 bits", worldText("NORD,40000\rFD"), "range"},
        {"a location beyond 98", worldText("FD", "FM", "FA", "\"x\",1,99\rFO"), "range"},
        {"a rule key beyond 32 bits", worldText("FD", "FM", "99999999999,1\rFA"), "range"},
        {"exits too short", worldText("FD", "\"a\",\"0200\"\rFM"), "exits"},
        {"exits of 11 digits", worldText("FD", "\"a\",\"00000000000\"\rFM"), "exits"},
        {"exits of 13 digits", worldText("FD", "\"a\",\"0000000000000\"\rFM"), "exits"},
        {"exits with a letter", worldText("FD", "\"a\",\"00000000000A\"\rFM"), "exits"},
        {"an exit to no room", worldText("FD", "\"a\",\"020000000000\"\rFM"), "room 2"},
    };
    for (const auto& c : cases) {
        const auto report = defectOf(c.text);
        EXPECT_NE(report.find(c.mentions), std::string::npos) << c.name << ": " << report;
    }
}

// Neither quote in the room's row is closed, so the description ends at its CR and the exits at
// theirs. Blanks before a number are skipped, the tab before 2 included, and the space after -3 is
// dropped.
TEST(WorldLoader, ReadsOddLineEndsBlanksAndAnUnendedLastLine) {
    const auto world = readWorld("A,1\rB,\t2\nC, -3 \r\nD,4\n"
                                 "FD\r\n"
                                 "\t\"in un bosco\r\"000000000000\r" // a quote runs to its line end
                                 "FM\r\n"
                                 "FA\r"
                                 "FO");
    ASSERT_EQ(world.wordCount(), 4);
    EXPECT_EQ(world.word(2).code, 2);
    EXPECT_EQ(world.word(3).code, -3);
    EXPECT_EQ(world.word(4).word, "D");
    ASSERT_EQ(world.roomCount(), 1);
    EXPECT_EQ(world.room(1).description, "in un bosco");
    EXPECT_EQ(world.room(1).exits, "000000000000");
}

TEST(WorldLoader, CountsEveryKindOfLineEndAsOneLine) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"CR, LF and CR LF", "A,1\rB,2\nC,3\r\nD,x\r",
         "line 4: not a number for a word code: \"x\""},
        {"a CR just before the end", "A,1\rB,\"2\"\r",
         "line 2: a quoted item where a word code should be a number"},
        {"no line end after the last item", "A,1\rB,2",
         "line 2: the text ends where a row or \"FD\" should stand"},
        {"a quote open at the end", "FD,FM,FA\r\"una pala",
         "line 2: the text ends where a noun code should stand"},
        {"a number at the end", "FD,FM,FA,\"x\",1,12",
         "line 1: the text ends where a row or \"FO\" should stand"},
        {"a tab after a number", "A,\t5\t\r", "line 1: not a number for a word code: \"5\t\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defectOf(c.text), c.message) << c.name;
    }
}

// A number is a whole item of an optional minus and digits, and its value is
// checked against its range before anything narrower holds it.
TEST(WorldLoader, RejectsANumberOutOfItsRangeOrNoNumberAtAll) {
    // The ten-digit values lie just around 2^32 = 4294967296, so cutting them to 32 bits would
    // turn them into acceptable numbers: 4294967297 into 1, 4294967396 into 100 and 4294967295
    // into -1. Each must be refused with its digits quoted as they were written.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"ten digits that are 1 in 32 bits", "NORD,4294967297\r",
         "line 1: a word code out of range: \"4294967297\""},
        {"a rule key of ten digits that is 100 in 32 bits",
         worldText("FD", "FM", "4294967396,1\rFA"),
         "line 3: a rule key out of range: \"4294967396\""},
        {"a location of ten digits that is -1 in 32 bits",
         worldText("FD", "FM", "FA", "\"x\",1,4294967295\rFO"),
         "line 4: a location out of range: \"4294967295\""},
        {"an action code of ten digits", worldText("FD", "FM", "100,4294967297\rFA"),
         "line 3: an action code out of range: \"4294967297\""},
        {"a lone minus for a word code", "NORD,-\r", "line 1: not a number for a word code: \"-\""},
        {"a lone minus for a location", worldText("FD", "FM", "FA", "\"x\",1,-\rFO"),
         "line 4: not a number for a location: \"-\""},
        {"a minus after the digits", "NORD,5-\r", "line 1: not a number for a word code: \"5-\""},
        {"a plus sign", "NORD,+5\r", "line 1: not a number for a word code: \"+5\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defectOf(c.text), c.message) << c.name;
    }
}

TEST(WorldLoader, ARoomsDefectIsReportedAtTheLineOfItsRow) {
    const struct {
        const char* name;
        std::string rooms;
        const char* message;
    } cases[] = {
        {"bad exits", "\"a\",\"000000000000\"\r\"b\"\r\"01000000000\"\r\"c\",\"000000000000\"\rFM",
         "line 3: room 2: the exits \"01000000000\" are not six two-digit room numbers"},
        {"an exit to no room", "\"a\",\"000000000000\"\r\"b\",\"000003000000\"\rFM",
         "line 3: room 2: an exit leads to room 3, which does not exist"},
        {"a down exit to no room", "\"a\",\"000000000002\"\r\"b\",\"000000000003\"\rFM",
         "line 3: room 2: an exit leads to room 3, which does not exist"},
        {"an exit to no room in a row over two lines",
         "\"a\",\"000000000000\"\r\"b\"\r\"000000000400\"\r\"c\",\"000000000000\"\rFM",
         "line 3: room 2: an exit leads to room 4, which does not exist"},
    };
    // Rules and objects follow the rooms so that a line number taken from where reading has got
    // to, rather than from the room's row, would show up as wrong.
    for (const auto& c : cases) {
        EXPECT_EQ(defectOf(worldText("FD", c.rooms, "100,1\r200,1\rFA", "\"x\",1,1\rFO")),
                  c.message)
            << c.name;
    }
}

// Rule keys are read more loosely than the other numbers: what follows the digits is ignored, a
// plus sign is allowed, and no digits at all give 0. So "1043abc" is 1043 and "+1044" is 1044,
// while "+5" as a word code is refused above.
TEST(WorldLoader, RuleKeysConvertFromTheirLeadingDigits) {
    const auto world =
        readWorld(worldText("FD", "FM", "00100,1\r  1042,2\r1043abc,3\r,4\r-,5\r+1044,6\rFA"));
    ASSERT_EQ(world.ruleCount(), 6);
    EXPECT_EQ(world.rule(1).key, 100);
    EXPECT_EQ(world.rule(2).key, 1042);
    EXPECT_EQ(world.rule(3).key, 1043);
    EXPECT_EQ(world.rule(4).key, 0);
    EXPECT_EQ(world.rule(5).key, 0); // a sign without digits
    EXPECT_EQ(world.rule(6).key, 1044);
}

// The range must be judged by value and not by the count of digits: thirteen digits that come to
// 100 are a good key. This holds for the strict numbers and the loose rule keys alike, and with
// either sign.
TEST(WorldLoader, LeadingZerosCountForNothingHoweverMany) {
    const auto world = readWorld(
        worldText("NORD,0000000000001\rSUD,-00000000000000000000002\rFD", "FM",
                  "0000000000100,0000000000003\r  000000000200 ,4\r+0000000000300 and more,5\r"
                  "-0000000000400,6\rFA",
                  "\"x\",0000000000041,-0000000000099\rFO"));
    ASSERT_EQ(world.wordCount(), 2);
    EXPECT_EQ(world.word(1).code, 1);
    EXPECT_EQ(world.word(2).code, -2);
    ASSERT_EQ(world.ruleCount(), 4);
    EXPECT_EQ(world.rule(1).key, 100);
    EXPECT_EQ(world.rule(1).code, 3);
    EXPECT_EQ(world.rule(2).key, 200);
    EXPECT_EQ(world.rule(3).key, 300);
    EXPECT_EQ(world.rule(4).key, -400);
    ASSERT_EQ(world.objectCount(), 1);
    EXPECT_EQ(world.object(1).noun, 41);
    EXPECT_EQ(world.object(1).initialLocation, OUT_OF_PLAY);
}

// Each row is compared with the one before it, and must be strictly greater, so a repeated row is
// an error too. ALTARE after ALTO fails at the fourth letter, A against O. The check goes on after
// a violation, words before rules, and a message puts the later row first: 1042 after 1043 prints
// 1042 <= 1043.
TEST(TableOrder, ReportsEveryViolationInTableOrder) {
    const auto world = readWorld(worldText("ALTO,5\rALTARE,83\rLUPI,73\rLUPI,73\rFD", "FM",
                                           "100,1\r1043,-31\r1042,-9\r1042,-9\rFA"));
    ScriptedConsole console;
    EXPECT_FALSE(checkTableOrder(world, console));
    EXPECT_EQ(console.output(), "Errore: ALTARE <= ALTO\n"
                                "Errore: LUPI <= LUPI\n"
                                "Errore:  1042  <=  1043 \n"
                                "Errore:  1042  <=  1042 \n"
                                "\n\n");
}

// The question mark is byte 0x3F, just below A at 0x41, and A comes before ALTARE because it is
// its beginning. With nothing to report, the two line ends are still printed.
TEST(TableOrder, ByteOrderPutsAProperPrefixAndTheQuestionMarkFirst) {
    const auto world = readWorld(worldText("?,13\rA,5\rALTARE,83\rALTO,5\rFD"));
    ScriptedConsole console;
    EXPECT_TRUE(checkTableOrder(world, console));
    EXPECT_EQ(console.output(), "\n\n");
}

// The bytes must compare as unsigned: 0xC3 is above Z at 0x5A, but as a signed char it would be
// negative and sort before every letter.
TEST(TableOrder, BytesBeyondAsciiSortAfterTheLetters) {
    ScriptedConsole inOrder;
    EXPECT_TRUE(checkTableOrder(readWorld(worldText("ZOMBI,91\r\xC3\x80NCORA,5\rFD")), inOrder));
    ScriptedConsole reversed;
    EXPECT_FALSE(checkTableOrder(readWorld(worldText("\xC3\x80NCORA,5\rZOMBI,91\rFD")), reversed));
    EXPECT_EQ(reversed.output(), "Errore: ZOMBI <= \xC3\x80NCORA\n\n\n");
}

TEST(WorldLoader, TheTablesOutliveTheTextTheyWereReadFrom) {
    World kept;
    {
        // Both the text and the first World are gone when this block ends, so the checks after it
        // find only what `kept` can still reach by itself.
        std::string text = worldText("NORD,1\rFD", "\"in un bosco\",\"000000000000\"\rFM", "FA",
                                     "\"una pala\",41,1\rFO");
        const World read = readWorld(text);
        // The same length lets the text's own buffer be overwritten, so a table still pointing
        // into it would show a row of x.
        text.assign(text.size(), 'x');
        // Since `read` is const this copies rather than moves, so the copy too must not depend on
        // the World it came from.
        kept = read;
    }
    EXPECT_EQ(kept.word(1).word, "NORD");
    EXPECT_EQ(kept.room(1).description, "in un bosco");
    EXPECT_EQ(kept.room(1).exits, "000000000000");
    EXPECT_EQ(kept.object(1).description, "una pala");
}

// Empty tables have no pair of rows to compare, so they count as in order. The wait line must come
// before the blank lines that end the output.
TEST(LoadWorld, ShowsTheWaitLineThenTheBlankLines) {
    ScriptedConsole console;
    const auto loaded = loadWorld(console, "FD,FM,FA,FO");
    EXPECT_TRUE(loaded.inOrder);
    EXPECT_EQ(console.output(), "\nUn attimo di pazienza...\n\n\n\n");
}

} // namespace
} // namespace bosco
