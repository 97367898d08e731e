/*
 * Checks how a typed line becomes a command, in three stages: lookupWord maps one word to its
 * code, parseCommand turns an upper-case line into a verb and a noun code or into a complaint, and
 * readCommand prompts until it has a line worth parsing. The parsing cases and the first lookup
 * test use the shipped vocabulary, so their expected codes are tied to that data. The search-order
 * test brings its own small table.
 */
#include "interpreter/Parser.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

namespace bosco {
namespace {

TEST(LookupWord, FindsEveryWordAndNothingElse) {
    const auto& world = shippedWorld();
    for (const auto& entry : world.vocabulary) {
        EXPECT_EQ(lookupWord(world, entry.word), entry.code) << entry.word;
    }
    // "NOR" and "NORDD" are one letter short of and one beyond a real word, and "nord" shows that
    // the lookup does not fold case itself.
    for (const char* absent : {"", "AA", "ZZZ", "NORDD", "NOR", "nord", "CITTÀ", "\xff"}) {
        EXPECT_EQ(lookupWord(world, absent), NO_WORD) << absent;
    }
}

// The order the vocabulary is checked in is the order it is searched in:
// bytes as unsigned values, so a word beyond ASCII sorts after the letters,
// and a proper prefix first.
TEST(LookupWord, SearchesInTheOrderTheTableIsCheckedIn) {
    // "?" is byte 0x3F, "A" is 0x41 and the last two words start with 0xC3. Compared as signed
    // chars, those two would be negative and belong ahead of "?".
    const auto world = readWorld("?,13\rA,5\rALTARE,83\rALTO,6\rZOMBI,91\r\xC3\x80NCORA,4\r"
                                 "\xC3\xA8,3\rFD,FM,FA,FO");
    ScriptedConsole console;
    ASSERT_TRUE(checkTableOrder(world, console));
    for (const auto& entry : world.vocabulary) {
        EXPECT_EQ(lookupWord(world, entry.word), entry.code) << entry.word;
    }
    // "ALT" begins two of the entries, a lone 0xC3 begins the last two, and 0xC3 0xA9 sorts past
    // the end of the table.
    for (const char* absent : {"ALT", "ALTOO", "\xC3", "\xC3\x80", "\xC3\xA9"}) {
        EXPECT_EQ(lookupWord(world, absent), NO_WORD) << absent;
    }
}

struct ParseCase {
    const char* line; // as readCommand hands it over: already upper case
    const char* message;
    int verbCode;
    int nounCode;
};

// The brackets make leading and trailing blanks visible when a case fails.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '[' << c.line << ']';
}

class ParseCommand : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommand, GivesCodesOrOneComplaint) {
    const auto& c = GetParam();
    const auto command = parseCommand(shippedWorld(), c.line);
    EXPECT_EQ(command.message, c.message);
    // A complaint carries no codes to compare, so the zeros in those rows only fill the fields.
    if (command.understood()) {
        EXPECT_EQ(command.verbCode, c.verbCode);
        EXPECT_EQ(command.nounCode, c.nounCode);
    }
}

// The first word's code goes into verbCode whatever kind of word it is, so "PALA" gives 41 and 0.
// Articles and directions are passed over on the way to the noun, and words after the noun are not
// checked: "PRENDI PALA XYZ" is accepted, "PRENDI XYZ PALA" is not. A tab does not separate words.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommand,
    testing::Values(
        ParseCase{"PRENDI IL MESSAGGIO", "", 8, 42}, ParseCase{"PRENDI L'ALBERO", "", 8, 71},
        ParseCase{"  PRENDI   LA  PALA  ", "", 8, 41}, ParseCase{"GUARDA NORD", "", 10, 0},
        ParseCase{"GUARDA A E NORD PALA", "", 10, 41}, ParseCase{"GUARDA BASSO", "", 10, 0},
        ParseCase{"GUARDA SUD O B PALA", "", 10, 41},
        ParseCase{"PRENDI LA PALA E LA CHIAVE", "", 8, 41}, ParseCase{"PRENDI PALA XYZ", "", 8, 41},
        ParseCase{"NORD", "", 1, 0}, ParseCase{"A", "", 5, 0}, ParseCase{"?", "", 13, 0},
        ParseCase{"PALA", "", 41, 0}, ParseCase{"LASCIA GUARDA", "", 9, 10},
        ParseCase{"IL LA", "- Beh ?", 0, 0}, ParseCase{"'''", "- Beh ?", 0, 0},
        ParseCase{"ANDARE", "- Dammi del tu, per favore.", 0, 0},
        ParseCase{"CADAVERE", "- Dammi del tu, per favore.", 0, 0},
        ParseCase{"RE", "- Dammi del tu, per favore.", 0, 0},
        ParseCase{"L'ANDARE A NORD", "- Dammi del tu, per favore.", 0, 0},
        ParseCase{"VAI A NORD", "- Non conosco il verbo 'VAI'.", 0, 0},
        ParseCase{"NORD.", "- Non conosco il verbo 'NORD.'.", 0, 0},
        ParseCase{"CITTÀ", "- Non conosco il verbo 'CITTÀ'.", 0, 0},
        ParseCase{"GUARDA\tPALA", "- Non conosco il verbo 'GUARDA\tPALA'.", 0, 0},
        ParseCase{"PRENDI XYZ PALA", "- Non conosco la parola 'XYZ'.", 0, 0},
        ParseCase{"PRENDI LA PALÀ", "- Non conosco la parola 'PALÀ'.", 0, 0}));

TEST(ReadCommand, AsksAgainOnAnEmptyLineAndFoldsOnlyAToZ) {
    // The command ends at the comma, so ", nord" counts as empty and the prompt comes again. Only
    // the accepted line is followed by a blank line.
    ScriptedConsole console({"", "   ", ", nord", "prendi l'àncora, poi"});
    EXPECT_EQ(readCommand(console), "PRENDI L'àNCORA");
    EXPECT_EQ(console.output(), "Cosa devo fare ? \n"
                                "Cosa devo fare ?    \n"
                                "Cosa devo fare ? , nord\n"
                                "Cosa devo fare ? prendi l'àncora, poi\n"
                                "\n");
}

} // namespace
} // namespace bosco
