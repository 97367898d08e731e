// The story's routines one command at a time, on the shipped world: every
// command goes through the parser and the rule table, so a routine bound to
// the wrong number or a rule that misses it shows up here too.

#include "interpreter/Parser.hpp"
#include "interpreter/RoutineTable.hpp"
#include "interpreter/RuleLookup.hpp"
#include "story/Routines.hpp"
#include "story/Story.hpp"
#include "story/StoryPlaces.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace bosco {
namespace {

using namespace objects;
using namespace rooms;

// The width test stops reading a routine's output at this line, which must therefore match the
// printed prompt exactly.
constexpr std::string_view DEATH_PROMPT = "- Premi <spazio> per continuare -";

// A starting or expected position for one object. Besides a room number, the location can be
// CARRIED, OUT_OF_PLAY, PHANTOM_ROOM or a negated room number. An object at -CEMETERY still counts
// as present in the cemetery: digging there again finds the grave, and looking into it works.
struct Place {
    int object;
    Location location;
};

// One game on the shipped world, commands typed one by one and played by the
// game's own turn step, with the end-of-turn events held still.
struct StoryGame {
    // Must stay declared before game, because members are built in declaration order and game is
    // constructed on this console.
    ScriptedConsole console;
    Game game;

    // The answers are for questions that a routine asks while it runs. The commands themselves are
    // not among them; they go through type().
    explicit StoryGame(int room, std::vector<std::string> answers = {})
        : console(std::move(answers)), game(console, shippedWorld()) {
        // The player is set down directly, so no rule fires and nothing is printed on the way to
        // the room.
        game.state.currentRoom = room;
    }

    void put(const std::vector<Place>& places) {
        for (const auto& place : places) {
            // Places are applied in list order, so a later entry for the same object wins. The
            // width test depends on this when it appends exceptions to a list that carries
            // everything.
            game.location(place.object) = place.location;
        }
    }

    // What the command printed, the turn loop's complaint included.
    std::vector<std::string> type(std::string_view commandLine) {
        return linesOf(playCommand(console, game, commandLine));
    }
};

// ---------------------------------------------------------------------------
// What each routine prints and what it changes, from a given state.

struct RoutineCase {
    // Also becomes the last part of the test's name, so it must be unique within its suite and
    // made of letters, digits or underscores.
    const char* name;
    int room;
    // Moves made on top of the shipped world's starting positions. An object not listed stays
    // where it starts, which is why the cases about the chalice in room 20 can leave this empty.
    std::vector<Place> before;
    int wolfTimer = 0;
    const char* command;
    // Replies to the routine's questions, in order. One left unread at the end fails the case, so
    // list exactly as many as the command asks for.
    std::vector<std::string> answers = {};
    // Compared line by line. "*" stands for a line that must be there but whose wording is not
    // checked, and an empty list means that the command prints nothing.
    std::vector<std::string> printed;
    std::vector<Place> after = {}; // the changes; everything else must stay
    int roomAfter = 0;             // 0: the player stays
    // The marker is -1 rather than 0 because 0 is a real timer value that a case may want to
    // expect; for rooms 0 is free, as they are numbered from 1.
    int wolfTimerAfter = -1;       // -1: the timer is left alone
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages. Without it, a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const RoutineCase& c, std::ostream* os) {
    *os << c.name;
}

class StoryRoutine : public testing::TestWithParam<RoutineCase> {};

// Runs one case from setup to comparison. The expected state is a copy of the prepared one with
// only the listed changes applied, so an object that moves without being listed fails the case
// just as a missing change does.
TEST_P(StoryRoutine, PrintsItsLinesAndChangesOnlyWhatItShould) {
    const auto& c = GetParam();
    StoryGame play(c.room, c.answers);
    play.put(c.before);
    play.game.state.wolfTimer = c.wolfTimer;
    // Copied after the places and the timer are set but before the command runs; taken any later,
    // it would already contain the changes it is meant to check.
    auto expected = play.game.state;
    for (const auto& place : c.after) {
        expected.location(place.object) = place.location;
    }
    if (c.roomAfter != 0) {
        expected.currentRoom = c.roomAfter;
    }
    // Accepts 0 as an expected value, and leaves the timer at its prepared value only for the
    // negative default.
    if (c.wolfTimerAfter >= 0) {
        expected.wolfTimer = c.wolfTimerAfter;
    }

    // The command is played inside this expectation, so the state comparisons have to come after
    // it.
    EXPECT_TRUE(hasLayout(play.type(c.command), c.printed));
    // Compares the locations of all objects, not just those the case names.
    EXPECT_EQ(play.game.state.locations, expected.locations);
    EXPECT_EQ(play.game.state.currentRoom, expected.currentRoom);
    EXPECT_EQ(play.game.state.wolfTimer, expected.wolfTimer);
    // Catches a routine that prints the right text but returns before asking. Without this check
    // the unused answer would go unnoticed.
    EXPECT_EQ(play.console.pendingInput(), 0u) << "a question was not asked";
    // None of the commands in these suites may make the console pause.
    EXPECT_TRUE(play.console.pauses().empty());
}

const std::string DUG_LINE = "-OK! Mi sembra un buon posto per scavare.";
const std::string DUG_ALREADY = "Ho già scavato! Non farmi stancare inutilmente!";
const std::string ALREADY_OPEN = "E' già aperta.";
// Made a std::string once so that it can go straight into the .printed lists.
const std::string NOT_HERE_LINE(NOT_HERE);
// The refusal is printed as two separate lines, hence two constants; a case that expects it lists
// both, in this order.
const std::string EVIL_FORCE_1 = "C'e come una forza maligna che mi impedisce";
const std::string EVIL_FORCE_2 = "di andare in quella direzione.";

// The digging cases fix the order of the checks: an existing grave answers first, then a missing
// shovel, and the wrong place last. The coffin is two objects, and opening it sends the closed one
// to PHANTOM_ROOM. That keeps a second look into the grave from bringing it back, and a second
// opening from making another corpse, wherever the first has gone. Looking at the corpse puts the
// meat where the corpse was, carried or on the ground. At the den, dropping either one removes
// both, brings the wolves out and sets their timer to 7.
INSTANTIATE_TEST_SUITE_P(
    GraveCoffinCorpseAndWolves, StoryRoutine,
    testing::Values(
        RoutineCase{.name = "DigWithTheShovel",
                    .room = CEMETERY,
                    .before = {{SHOVEL, CARRIED}},
                    .command = "SCAVA",
                    .printed = {DUG_LINE, "*", "*"},
                    .after = {{GRAVE, -CEMETERY}}},
        RoutineCase{.name = "DigWithoutTheShovel",
                    .room = CEMETERY,
                    .before = {},
                    .command = "SCAVA",
                    .printed = {"Non ho l'attrezzo adatto."}},
        RoutineCase{.name = "DigAgainWithoutTheShovelAnswersTheGraveFirst",
                    .room = CEMETERY,
                    .before = {{GRAVE, -CEMETERY}},
                    .command = "SCAVA",
                    .printed = {DUG_ALREADY}},
        RoutineCase{.name = "DigElsewhereWithTheShovel",
                    .room = 5,
                    .before = {{SHOVEL, CARRIED}},
                    .command = "SCAVA",
                    .printed = {"Non mi sembra il luogo adatto."}},
        RoutineCase{.name = "DigElsewhereWithoutTheShovel",
                    .room = 5,
                    .before = {},
                    .command = "SCAVA",
                    .printed = {"Non ho l'attrezzo adatto."}},
        RoutineCase{.name = "DigWithANounFindsNoRule",
                    .room = CEMETERY,
                    .before = {{SHOVEL, CARRIED}},
                    .command = "SCAVA LA FOSSA",
                    .printed = {std::string(NONSENSE)}},
        RoutineCase{.name = "LookIntoTheGraveShowsTheCoffin",
                    .room = CEMETERY,
                    .before = {{GRAVE, -CEMETERY}},
                    .command = "GUARDA FOSSA",
                    .printed = {"C'è dentro una bara dal legno marcio."},
                    .after = {{CLOSED_COFFIN, -CEMETERY}}},
        RoutineCase{.name = "LookIntoTheGraveAfterOpeningKeepsTheCoffinGone",
                    .room = CEMETERY,
                    .before = {{GRAVE, -CEMETERY},
                               {CLOSED_COFFIN, PHANTOM_ROOM},
                               {OPEN_COFFIN, -CEMETERY},
                               {CORPSE, CARRIED}},
                    .command = "GUARDA FOSSA",
                    .printed = {"C'è dentro una bara dal legno marcio."}},
        RoutineCase{.name = "OpenTheCoffinBeforeItIsShown",
                    .room = CEMETERY,
                    .before = {{GRAVE, -CEMETERY}},
                    .command = "APRI BARA",
                    .printed = {NOT_HERE_LINE}},
        RoutineCase{
            .name = "OpenTheCoffin",
            .room = CEMETERY,
            .before = {{GRAVE, -CEMETERY}, {CLOSED_COFFIN, -CEMETERY}},
            .command = "APRI LA BARA",
            .printed = {"Si apre senza alcuno sforzo.", "*"},
            .after = {{CORPSE, CEMETERY}, {OPEN_COFFIN, -CEMETERY}, {CLOSED_COFFIN, PHANTOM_ROOM}}},
        RoutineCase{.name = "OpenTheCoffinAgainWithTheCorpseCarried",
                    .room = CEMETERY,
                    .before = {{GRAVE, -CEMETERY},
                               {CLOSED_COFFIN, PHANTOM_ROOM},
                               {OPEN_COFFIN, -CEMETERY},
                               {CORPSE, CARRIED}},
                    .command = "APRI BARA",
                    .printed = {ALREADY_OPEN}},
        RoutineCase{.name = "OpenTheCoffinAgainAfterTheWolvesAteTheMeat",
                    .room = CEMETERY,
                    .before = {{GRAVE, -CEMETERY},
                               {CLOSED_COFFIN, PHANTOM_ROOM},
                               {OPEN_COFFIN, -CEMETERY},
                               {CORPSE, PHANTOM_ROOM},
                               {MEAT, PHANTOM_ROOM}},
                    .command = "APRI BARA",
                    .printed = {ALREADY_OPEN}},
        RoutineCase{.name = "LookAtTheCarriedCorpse",
                    .room = 5,
                    .before = {{CORPSE, CARRIED}},
                    .command = "GUARDA IL CADAVERE",
                    .printed = {"*", "*"},
                    .after = {{MEAT, CARRIED}, {CORPSE, PHANTOM_ROOM}}},
        RoutineCase{.name = "LookAtTheCorpseLyingInTheCemetery",
                    .room = CEMETERY,
                    .before = {{CORPSE, CEMETERY}},
                    .command = "GUARDA CADAVERE",
                    .printed = {"*", "*"},
                    .after = {{MEAT, CEMETERY}, {CORPSE, PHANTOM_ROOM}}},
        RoutineCase{.name = "DropTheMeatAtTheDen",
                    .room = DEN_MOUTH,
                    .before = {{MEAT, CARRIED}, {CORPSE, PHANTOM_ROOM}},
                    .command = "LASCIA LA CARNE",
                    .printed = {"*", "*"},
                    .after = {{WOLVES, DEN_MOUTH}, {MEAT, PHANTOM_ROOM}},
                    .wolfTimerAfter = 7},
        RoutineCase{.name = "DropTheCorpseAtTheDen",
                    .room = DEN_MOUTH,
                    .before = {{CORPSE, CARRIED}},
                    .command = "POSA CADAVERE",
                    .printed = {"*", "*"},
                    .after = {{WOLVES, DEN_MOUTH}, {CORPSE, PHANTOM_ROOM}, {MEAT, PHANTOM_ROOM}},
                    .wolfTimerAfter = 7},
        RoutineCase{.name = "DropTheMeatElsewhereIsAnOrdinaryDrop",
                    .room = 5,
                    .before = {{MEAT, CARRIED}, {CORPSE, PHANTOM_ROOM}},
                    .command = "LASCIA CARNE",
                    .printed = {"Fatto."},
                    .after = {{MEAT, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The box is not used up by breaking it, so it can be broken again, and each time the key lands in
// the current room, even out of the player's hands. The gate is two objects that swap: opening
// sends the closed one to OUT_OF_PLAY and puts the open one at -GARDEN_ENTRANCE. Only a carried
// key counts, and it is checked before the state of the gate: without it even the open gate is
// refused, and with it the open gate gives "Fatto!" and changes nothing. Carrying the key does not
// by itself let the player north.
INSTANTIATE_TEST_SUITE_P(
    BoxKeyAndGate, StoryRoutine,
    testing::Values(
        RoutineCase{.name = "BreakTheBoxInTheDen",
                    .room = DEN,
                    .before = {},
                    .wolfTimer = 4,
                    .command = "ROMPI LA CASSETTA",
                    .printed = {"*", "*"},
                    .after = {{KEY, DEN}}},
        RoutineCase{.name = "BreakingItAgainTakesTheKeyOutOfTheHands",
                    .room = DEN,
                    .before = {{KEY, CARRIED}},
                    .command = "SPACCA CASSETTA",
                    .printed = {"*", "*"},
                    .after = {{KEY, DEN}}},
        RoutineCase{.name = "BreakTheCarriedBoxElsewhere",
                    .room = 5,
                    .before = {{BOX, CARRIED}},
                    .command = "COLPISCI CASSETTA",
                    .printed = {"*", "*"},
                    .after = {{KEY, 5}}},
        RoutineCase{.name = "OpenTheClosedGateWithTheKey",
                    .room = GARDEN_ENTRANCE,
                    .before = {{KEY, CARRIED}},
                    .command = "APRI IL CANCELLO",
                    .printed = {"Fatto!"},
                    .after = {{CLOSED_GATE, OUT_OF_PLAY}, {OPEN_GATE, -GARDEN_ENTRANCE}}},
        RoutineCase{
            .name = "OpenTheOpenGateWithTheKey",
            .room = GARDEN_ENTRANCE,
            .before = {{KEY, CARRIED}, {CLOSED_GATE, OUT_OF_PLAY}, {OPEN_GATE, -GARDEN_ENTRANCE}},
            .command = "APRI CANCELLO",
            .printed = {"Fatto!"}},
        RoutineCase{.name = "OpenTheGateWithTheKeyOnTheGround",
                    .room = GARDEN_ENTRANCE,
                    .before = {{KEY, GARDEN_ENTRANCE}},
                    .command = "APRI CANCELLO",
                    .printed = {"Non hai la chiave!"}},
        RoutineCase{.name = "OpenTheOpenGateWithoutTheKey",
                    .room = GARDEN_ENTRANCE,
                    .before = {{CLOSED_GATE, OUT_OF_PLAY}, {OPEN_GATE, -GARDEN_ENTRANCE}},
                    .command = "APRI CANCELLO",
                    .printed = {"Non hai la chiave!"}},
        RoutineCase{.name = "LookAtTheClosedGate",
                    .room = GARDEN_ENTRANCE,
                    .before = {},
                    .command = "GUARDA CANCELLO",
                    .printed = {"E' chiuso."}},
        RoutineCase{.name = "LookAtTheOpenGate",
                    .room = GARDEN_ENTRANCE,
                    .before = {{CLOSED_GATE, OUT_OF_PLAY}, {OPEN_GATE, -GARDEN_ENTRANCE}},
                    .command = "GUARDA CANCELLO",
                    .printed = {"E' aperto."}},
        RoutineCase{.name = "NorthThroughTheClosedGate",
                    .room = GARDEN_ENTRANCE,
                    .before = {{KEY, CARRIED}},
                    .command = "NORD",
                    .printed = {"Il cancello è chiuso."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wolves' answers turn on their timer: at 2 they are still eating, at 1 they are turning back,
// and with the timer at 0 none are seen. The den can be entered at 3 and even at 1. Successful
// moves expect no printed lines, because the command only changes the room and does not describe
// it. The walls in rooms 14 and 23 both open towards GARDEN_ENTRANCE, but only for a carried
// talisman; one lying in the room has no effect. At the cliff edge the player is only warned and
// stays in room 24.
INSTANTIATE_TEST_SUITE_P(
    DenEvilForceAndCaves, StoryRoutine,
    testing::Values(
        RoutineCase{.name = "NorthIntoTheDenWhileTheWolvesEat",
                    .room = DEN_MOUTH,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 3,
                    .command = "NORD",
                    .printed = {},
                    .roomAfter = DEN},
        RoutineCase{.name = "EnterTheDenAsTheWolvesTurnBack",
                    .room = DEN_MOUTH,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 1,
                    .command = "ENTRA GROTTA",
                    .printed = {},
                    .roomAfter = DEN},
        RoutineCase{.name = "EnterTheCave",
                    .room = 11,
                    .before = {},
                    .command = "ENTRA",
                    .printed = {},
                    .roomAfter = 12},
        RoutineCase{.name = "NoWayOutOfTheDen",
                    .room = DEN,
                    .before = {},
                    .command = "ESCI",
                    .printed = {"Il mio orientamento non è il massimo.", "Da che parte vado?"}},
        RoutineCase{.name = "NoWayOutOfTheLowerCave",
                    .room = 26,
                    .before = {},
                    .command = "ESCI GROTTA",
                    .printed = {"Il mio orientamento non è il massimo.", "Da che parte vado?"}},
        RoutineCase{.name = "EastFromTheWallWithTheTalisman",
                    .room = 14,
                    .before = {{TALISMAN, CARRIED}},
                    .command = "EST",
                    .printed = {"La forza maligna pare svanita."},
                    .roomAfter = GARDEN_ENTRANCE},
        RoutineCase{.name = "WestFromTheOtherWallWithTheTalisman",
                    .room = 23,
                    .before = {{TALISMAN, CARRIED}},
                    .command = "O",
                    .printed = {"La forza maligna pare svanita."},
                    .roomAfter = GARDEN_ENTRANCE},
        RoutineCase{.name = "TheTalismanOnTheGroundDoesNotCount",
                    .room = 14,
                    .before = {{TALISMAN, 14}},
                    .command = "EST",
                    .printed = {EVIL_FORCE_1, EVIL_FORCE_2}},
        RoutineCase{.name = "WestWithoutTheTalisman",
                    .room = 23,
                    .before = {},
                    .command = "OVEST",
                    .printed = {EVIL_FORCE_1, EVIL_FORCE_2}},
        RoutineCase{.name = "TheCliffEdgeOnlyFrightens",
                    .room = 24,
                    .before = {},
                    .command = "EST",
                    .printed = {"*", "*"}},
        RoutineCase{.name = "WolvesEating",
                    .room = DEN_MOUTH,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 2,
                    .command = "GUARDA I LUPI",
                    .printed = {"Stanno divorando velocemente la carne."}},
        RoutineCase{.name = "WolvesTurningBack",
                    .room = DEN_MOUTH,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 1,
                    .command = "GUARDA LUPI",
                    .printed = {"Stanno tornando dentro la loro tana."}},
        RoutineCase{.name = "WolvesGoneAnswerWithoutTheDash",
                    .room = DEN_MOUTH,
                    .before = {},
                    .command = "GUARDA LUPI",
                    .printed = {"Qui non ne vedo."}},
        RoutineCase{.name = "WolvesFromAnotherRoom",
                    .room = 5,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 4,
                    .command = "GUARDA LUPI",
                    .printed = {NOT_HERE_LINE}},
        RoutineCase{.name = "TheOtherCaveMouthWhileTheWolvesEat",
                    .room = 11,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 4,
                    .command = "GUARDA L'IMBOCCATURA",
                    .printed = {"I lupi stanno divorando la carne."}},
        RoutineCase{.name = "TheCaveMouthInTheDark",
                    .room = DEN_MOUTH,
                    .before = {},
                    .command = "GUARDA GROTTA",
                    .printed = {"*", "*", "*", "*"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Crushed fruit leaves the mush in its place: in the room for fruit on the tree, in the hands for
// carried fruit. Filling checks for a carried empty chalice first and for carried mush second, so
// a full chalice gives "Non ho un calice". On success three objects change at once, because the
// full and the empty chalice are separate objects that answer to the same noun. The message must
// be in hand to be read, looked at or burnt. Burning removes the message but not the matches, and
// afterwards reading it answers as for something absent.
INSTANTIATE_TEST_SUITE_P(
    FruitChaliceAndMessage, StoryRoutine,
    testing::Values(
        RoutineCase{.name = "CrushTheFruitOnTheTree",
                    .room = 13,
                    .before = {},
                    .command = "SCHIACCIA I FRUTTI",
                    .printed = {"I frutti si riducono in breve ad una poltiglia."},
                    .after = {{MUSH, 13}, {FRUIT, OUT_OF_PLAY}}},
        RoutineCase{.name = "CrushTheFruitInHand",
                    .room = 5,
                    .before = {{FRUIT, CARRIED}},
                    .command = "ROMPI FRUTTO",
                    .printed = {"I frutti si riducono in breve ad una poltiglia."},
                    .after = {{MUSH, CARRIED}, {FRUIT, OUT_OF_PLAY}}},
        RoutineCase{
            .name = "FillTheChalice",
            .room = 20,
            .before = {{CHALICE, CARRIED}, {MUSH, CARRIED}, {FRUIT, OUT_OF_PLAY}},
            .command = "RIEMPI IL CALICE",
            .printed = {"Ci metto dentro la pappetta poltigliosa."},
            .after = {{FULL_CHALICE, CARRIED}, {MUSH, OUT_OF_PLAY}, {CHALICE, OUT_OF_PLAY}}},
        RoutineCase{
            .name = "FillTheFullChalice",
            .room = 20,
            .before = {{FULL_CHALICE, CARRIED}, {CHALICE, OUT_OF_PLAY}, {FRUIT, OUT_OF_PLAY}},
            .command = "RIEMPI CALICE",
            .printed = {"Non ho un calice"}},
        RoutineCase{.name = "FillWithTheMushOnTheGround",
                    .room = 20,
                    .before = {{CHALICE, CARRIED}, {MUSH, 20}, {FRUIT, OUT_OF_PLAY}},
                    .command = "RIEMPI CALICE",
                    .printed = {"Non so cosa metterci."}},
        RoutineCase{.name = "DrinkFromTheChaliceOnTheGround",
                    .room = 20,
                    .before = {},
                    .command = "BEVI CALICE",
                    .printed = {"Prima prendilo."}},
        RoutineCase{.name = "DrinkFromTheEmptyChalice",
                    .room = 20,
                    .before = {{CHALICE, CARRIED}},
                    .command = "BEVI IL CALICE",
                    .printed = {"E' vuoto."}},
        RoutineCase{
            .name = "RefuseToDrinkTheFullChalice",
            .room = 20,
            .before = {{FULL_CHALICE, CARRIED}, {CHALICE, OUT_OF_PLAY}, {FRUIT, OUT_OF_PLAY}},
            .command = "BEVI CALICE",
            .answers = {"no"},
            .printed = {"", "Vuoi morire ancora ? no"}},
        RoutineCase{
            .name = "LookAtTheFullChalice",
            .room = 20,
            .before = {{FULL_CHALICE, CARRIED}, {CHALICE, OUT_OF_PLAY}, {FRUIT, OUT_OF_PLAY}},
            .command = "GUARDA CALICE",
            .printed = {"E' un calice di metallo dorato.",
                        "Adesso è pieno di pappetta poltigliosa."}},
        RoutineCase{.name = "LookAtTheEmptyChalice",
                    .room = 20,
                    .before = {},
                    .command = "X CALICE",
                    .printed = {"E' un calice di metallo dorato.", "E' vuoto."}},
        RoutineCase{.name = "LookAtTheMessageOnTheGround",
                    .room = 2,
                    .before = {},
                    .command = "GUARDA IL MESSAGGIO",
                    .printed = {"Prima raccoglilo."}},
        RoutineCase{.name = "LookAtTheMessageInHand",
                    .room = 2,
                    .before = {{MESSAGE, CARRIED}},
                    .command = "GUARDA MESSAGGIO",
                    .printed = {"*", "*", "", "*"}},
        RoutineCase{.name = "ReadTheMessageOnTheGround",
                    .room = 2,
                    .before = {},
                    .command = "LEGGI MESSAGGIO",
                    .printed = {"Prima raccoglilo."}},
        RoutineCase{.name = "ReadTheMessageInHand",
                    .room = 9,
                    .before = {{MESSAGE, CARRIED}},
                    .command = "LEGGI IL MESSAGGIO",
                    .printed = {"Dice solo:", "Aiutami!"}},
        RoutineCase{.name = "BurnTheMessageWithoutMatches",
                    .room = 9,
                    .before = {{MESSAGE, CARRIED}},
                    .command = "BRUCIA MESSAGGIO",
                    .printed = {"Non hai dei fiammiferi."}},
        RoutineCase{.name = "BurnTheMessageLyingInTheRoom",
                    .room = 2,
                    .before = {{MATCHES, CARRIED}},
                    .command = "BRUCIA MESSAGGIO",
                    .printed = {"Non hai un messaggio."}},
        RoutineCase{.name = "BurnTheMessageKeepsTheMatches",
                    .room = 9,
                    .before = {{MESSAGE, CARRIED}, {MATCHES, CARRIED}},
                    .command = "ACCENDI IL MESSAGGIO",
                    .printed = {"Il messaggio brucia che è una bellezza."},
                    .after = {{MESSAGE, OUT_OF_PLAY}}},
        RoutineCase{.name = "ReadTheBurntMessage",
                    .room = 9,
                    .before = {{MESSAGE, OUT_OF_PLAY}, {MATCHES, CARRIED}},
                    .command = "LEGGI MESSAGGIO",
                    .printed = {NOT_HERE_LINE}},
        RoutineCase{.name = "LightTheMatches",
                    .room = 9,
                    .before = {{MATCHES, CARRIED}},
                    .command = "ACCENDI FIAMMIFERI",
                    .printed = {"Fanno una fiamma languida e breve."}},
        RoutineCase{.name = "LightTheMatchesLeftInTheHut",
                    .room = 31,
                    .before = {},
                    .command = "BRUCIA FIAMMIFERI",
                    .printed = {"Non hai dei fiammiferi."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The child's question is repeated after an empty answer, so the first case shows it twice and
// needs two replies; "N" and "n" both decline. Refusing leaves every object and the player in
// place, as the empty change lists require. Some nouns depend on the room and some do not: the
// tree in room 13 has its own answer, while the altar and the smell of the fruit answer even in
// room 1. The wolves cannot be taken while they are out, and trying leaves their timer at 5.
INSTANTIATE_TEST_SUITE_P(
    HarmlessAnswers, StoryRoutine,
    testing::Values(
        RoutineCase{.name = "DeclineTheChildsGame",
                    .room = 3,
                    .before = {},
                    .command = "PARLA COL BAMBINO",
                    .answers = {"", "N"},
                    .printed = {"Stai per dirgli qualcosa, ma lui ti anticipa:", "",
                                "-Vuoi giocare con me ? ", "-Vuoi giocare con me ? N"}},
        RoutineCase{.name = "GreetTheChildAndDecline",
                    .room = 3,
                    .before = {},
                    .command = "CIAO",
                    .answers = {"n"},
                    .printed = {"- Ciao", "ti risponde il bimbo.", "", "-Vuoi giocare con me ? n"}},
        RoutineCase{.name = "FireWithoutThePistolAmongTheZombies",
                    .room = ZOMBIE_GRAVEYARD,
                    .before = {},
                    .command = "SPARA",
                    .printed = {"Non hai un'arma."}},
        RoutineCase{.name = "TheFruitTree",
                    .room = 13,
                    .before = {},
                    .command = "GUARDA L'ALBERO",
                    .printed = {"E l'unico albero in tutto il bosco su cui vedo dei frutti."}},
        RoutineCase{.name = "AnyOtherTree",
                    .room = 5,
                    .before = {},
                    .command = "GUARDA ALBERO",
                    .printed = {"*", "*", "*"}},
        RoutineCase{.name = "TheAltarAnswersEverywhere",
                    .room = 1,
                    .before = {},
                    .command = "GUARDA ALTARE",
                    .printed = {"E' un altare di pietra levigata, senza fregi o ornamenti."}},
        RoutineCase{.name = "TheFruitSmellsEverywhere",
                    .room = 1,
                    .before = {},
                    .command = "ANNUSA I FRUTTI",
                    .printed = {"Il profumo è inebriante e stuzzica il palato."}},
        RoutineCase{.name = "TheSignsText",
                    .room = 15,
                    .before = {},
                    .command = "LEGGI L'INSEGNA",
                    .printed = {"               DICE:", "*", "*", "*", "*"}},
        RoutineCase{.name = "TakeTheWolves",
                    .room = DEN_MOUTH,
                    .before = {{WOLVES, DEN_MOUTH}},
                    .wolfTimer = 5,
                    .command = "PRENDI I LUPI",
                    .printed = {"Non essere ridicolo!"}},
        RoutineCase{.name = "TakeTheChild",
                    .room = 3,
                    .before = {},
                    .command = "PRENDI IL BIMBO",
                    .printed = {"Non dire fesserie."}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The fixed lines.

// The lines the routine table binds to a routine; none for a routine that is
// a function, or for a number outside the table.
std::span<const std::string_view> fixedResponse(int routine) {
    const auto* binding = routineBinding(routine);
    // A number outside the table has no binding at all, so it is checked before lines() is called.
    // Both situations give an empty span, and callers need only test for emptiness.
    return binding == nullptr ? std::span<const std::string_view>{} : binding->lines();
}

// Collects the numbers in ascending order, which lets the list be compared directly with a literal
// one. The width test uses it too, so a newly added fixed response is measured without further
// changes.
std::vector<int> fixedResponseNumbers() {
    std::vector<int> numbers;
    // Routine numbers start at 1 and ROUTINE_COUNT is itself a valid number, so the loop includes
    // both ends.
    for (int routine = 1; routine <= ROUTINE_COUNT; ++routine) {
        if (!fixedResponse(routine).empty()) {
            numbers.push_back(routine);
        }
    }
    return numbers;
}

TEST(StoryFixedLines, TheRoutinesThatAreFixedLines) {
    // Exactly 41 numbers. Turning a fixed response into a function, or the reverse, means changing
    // this list and also the count of scripted routines at the end of the width test.
    const std::vector<int> expected{10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 28, 29, 31, 32,
                                    33, 35, 36, 37, 38, 40, 41, 42, 44, 45, 46, 47, 48, 49,
                                    56, 57, 62, 63, 64, 65, 67, 71, 74, 75, 77, 78, 79};
    EXPECT_EQ(fixedResponseNumbers(), expected);
    for (int routine : expected) {
        // Having lines is not enough: a slot with both lines and a function would pass the
        // comparison above but fail here.
        EXPECT_EQ(routineBinding(routine)->function(), nullptr) << "routine " << routine;
    }
}

// Fixes the number of lines for each fixed response and the first line where its wording is
// prescribed. A text without a prescribed opening can be reworded freely as long as its line count
// stays the same.
TEST(StoryFixedLines, LineCountsAndTheLinesGivenWordForWord) {
    struct Expected {
        int routine;
        std::size_t lines;
        const char* first; // nullptr: our own wording
    };
    const Expected table[] = {
        {10, 1, "E' sporca di terra, ma credo sarà utile."},
        {12, 3, nullptr},
        {13, 3, nullptr},
        {14, 1, "E' coperto da un velo di nebbia fitta."},
        {15, 3, "Non riesco a scorgerla."},
        {16, 2, nullptr},
        {17, 1, "Orientarsi in questo bosco oscuro è assai difficile."},
        {18, 2, "E' una tavola di legno infissa su una lunga asta."},
        {19, 5, "               DICE:"},
        {20, 4, "E' un bambino di circa 10 anni."},
        {28, 2, nullptr},
        {29, 2, "E' brulicante di vermi e puzza come un cadavere."},
        {31, 1, "E' una cassetta di legno umido e marcio."},
        {32, 1, "Il coperchio è inchiodato."},
        {33, 1, "Sembra che ci sia qualcosa all'interno."},
        {35, 1, "E' una grossa chiave di ferro."},
        {36, 3, nullptr},
        {37, 2, nullptr},
        {38, 2, nullptr},
        {40, 1, "E l'unico albero in tutto il bosco su cui vedo dei frutti."},
        {41, 2, "Sono grandi e polposi."},
        {42, 2, "E' un alto muro di mattoni di cemento."},
        {44, 3, nullptr},
        {45, 2, "Le lapidi sono sparse tra gli alberi."},
        {46, 3, nullptr},
        {47, 2, nullptr},
        {48, 4, "E' un'arma arrugginita e corrosa."},
        {49, 2, nullptr},
        {56, 2, nullptr},
        {57, 2, nullptr},
        {62, 1, "Hanno ricoperto ogni centimetro quadrato delle lapidi."},
        {63, 1, "Non si riescono più a leggere."},
        {64, 1, "Non si muovono di un millimetro."},
        {65, 1, "Non si muove di un millimetro."},
        {67, 2, "Sembra marmellata di frutta."},
        {71, 3, "E' molto buio qua dentro."},
        {74, 2, "Il mio orientamento non è il massimo."},
        {75, 1, "Il profumo è inebriante e stuzzica il palato."},
        {77, 1, "Non dire fesserie."},
        {78, 1, "Non essere ridicolo!"},
        {79, 1, "E' un altare di pietra levigata, senza fregi o ornamenti."},
    };
    for (const auto& e : table) {
        const auto lines = fixedResponse(e.routine);
        // Stops the test on a wrong count, so lines[0] below is not read from an empty response.
        ASSERT_EQ(lines.size(), e.lines) << "routine " << e.routine;
        if (e.first != nullptr) {
            EXPECT_EQ(lines[0], e.first) << "routine " << e.routine;
        }
        for (auto line : lines) {
            // A blank or space-padded line would be hard to notice on screen, so both are refused
            // for every response. Leading spaces are allowed, since the sign needs them.
            EXPECT_FALSE(line.empty()) << "routine " << e.routine;
            EXPECT_FALSE(line.ends_with(' ')) << "routine " << e.routine;
        }
    }
    // The first line of 74 is covered by the table; this second one completes the answer that the
    // "NoWayOut" cases expect from ESCI.
    EXPECT_EQ(fixedResponse(74)[1], "Da che parte vado?");
}

TEST(StoryFixedLines, TheSignKeepsItsIndentsAndShoutsLives) {
    const auto sign = fixedResponse(19);
    // The size is asserted first because the loop uses the same index for the sign and for the
    // five indents.
    ASSERT_EQ(sign.size(), 5u);
    // The indents are spaces inside the text itself, counted up to the first other character: the
    // heading has 15, so its word starts at index 15.
    const std::size_t indents[] = {15, 10, 1, 7, 9};
    for (std::size_t i = 0; i < sign.size(); ++i) {
        EXPECT_EQ(sign[i].find_first_not_of(' '), indents[i]) << "line " << i + 1;
    }
    EXPECT_EQ(sign[0].substr(15), "DICE:");
    std::string rest;
    for (std::size_t i = 1; i < sign.size(); ++i) {
        // The four lines below the heading are joined so that the shout is found on whichever of
        // them it stands.
        rest += sign[i];
    }
    EXPECT_NE(rest.find("VIVE!!"), std::string::npos);
}

TEST(StoryFixedLines, TheCemeteryAndTheGravestonesShareTheNamesLine) {
    ASSERT_EQ(fixedResponse(45).size(), 2u);
    ASSERT_EQ(fixedResponse(46).size(), 3u);
    // The last line of both answers, at index 1 of two and index 2 of three. Rewording it in one
    // routine means rewording it in the other.
    EXPECT_EQ(fixedResponse(45)[1], fixedResponse(46)[2]);
}

// ---------------------------------------------------------------------------
// Line widths: 59 characters up to routine 47, 61 from 48 on, so nothing the
// story prints ever wraps.

std::size_t widthLimit(int routine) {
    // Chosen by routine number, not by the text: 47 still gets 59, and 48 is the first to get 61.
    // The fixed and the scripted lines are both measured against it.
    return routine <= 47 ? 59 : 61;
}

TEST(StoryLineWidths, EveryFixedLineFits) {
    for (int routine : fixedResponseNumbers()) {
        for (auto line : fixedResponse(routine)) {
            // Measured in characters, because an accented letter takes two bytes in UTF-8 and a
            // byte count would reject lines that fit on the screen.
            EXPECT_LE(characterCount(line), widthLimit(routine))
                << "routine " << routine << ": " << line;
        }
    }
}

// Every scripted routine run from three states that between them take each
// of its branches once; what it prints up to the death sequence must fit.
TEST(StoryLineWidths, EveryScriptedPassageFits) {
    // Puts every object in the player's hands, including those a player could not pick up, so that
    // routines which ask for a carried object get past that check.
    std::vector<Place> everythingCarried;
    for (int object = 1; object <= shippedWorld().objectCount(); ++object) {
        everythingCarried.push_back({object, CARRIED});
    }
    struct Situation {
        const char* name;
        int room;
        int wolfTimer;
        std::vector<Place> places;
    };
    // Starts as a copy of the full list and then appends exceptions. FRUIT, for example, is first
    // CARRIED and then OUT_OF_PLAY, and the later entry decides; inserting these at the front
    // would cancel them.
    auto laterInTheGame = everythingCarried;
    laterInTheGame.insert(laterInTheGame.end(), {{FRUIT, OUT_OF_PLAY},
                                                 {CHALICE, OUT_OF_PLAY},
                                                 {GRAVE, -CEMETERY},
                                                 {CLOSED_COFFIN, PHANTOM_ROOM}});
    // The rooms and wolf timers differ as well as the objects: 0, 5 and 1 cover no wolves, wolves
    // eating and wolves turning back. A new branch that none of these states reaches would go
    // unmeasured until a situation is added for it.
    const Situation situations[] = {
        {"at the start", 1, 0, {}},
        {"everything in hand", 16, 5, everythingCarried},
        {"later, among the zombies", ZOMBIE_GRAVEYARD, 1, laterInTheGame},
    };
    // A set, because each routine runs once per situation but must count only once in the final
    // total.
    std::set<int> ran;
    for (const auto& situation : situations) {
        // Routines 1 to 8 are not run here, and the total checked at the end leaves them out.
        for (int routine = 9; routine <= ROUTINE_COUNT; ++routine) {
            const auto* binding = routineBinding(routine);
            // Skips fixed responses, which have their own width test, and empty slots. Neither has
            // a function to call.
            if (binding == nullptr || binding->function() == nullptr) {
                continue;
            }
            // A new game for each run, so one routine's changes cannot reach the next. The replies
            // follow the course of a death: "s" agrees to a question, the space ends the pause,
            // and "n" declines another game.
            StoryGame play(situation.room, {"s", " ", "n"});
            play.put(situation.places);
            play.game.state.wolfTimer = situation.wolfTimer;
            try {
                // Called directly, without the parser or the rule table, so the routine runs even
                // in a room where no rule would have chosen it.
                binding->function()(play.game);
            } catch (const ProgramEnd&) {
            } catch (const ProgramRestart&) {
            }
            // Placed after the handlers, so a routine that ends in a death or a restart is counted
            // like one that returns normally.
            ran.insert(routine);
            for (const auto& line : linesOf(play.console.output())) {
                // From this prompt on, the text belongs to the death sequence, whose lines are the
                // same for every routine, so the check of this routine's own output ends here.
                if (line == DEATH_PROMPT) {
                    break;
                }
                EXPECT_LE(characterCount(line), widthLimit(routine))
                    << "routine " << routine << ", " << situation.name << ": " << line;
            }
        }
    }
    // The numbers from 9 to 85 are 77; without the 41 fixed responses and the 4 empty slots, 32
    // remain. The total guards against the loop quietly skipping routines.
    EXPECT_EQ(ran.size(), 32u);
}

} // namespace
} // namespace bosco
