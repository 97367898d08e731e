// Whole programs through the scripted console: the screen itself is what is
// checked, turn by turn, with the pauses placed among the lines.

#include "interpreter/TurnLoop.hpp"
#include "support/ScriptedConsole.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace bosco {
namespace {

// The trailing space is part of the constant because turnsOf drops exactly PROMPT.size()
// characters to get the typed command. Without it "Cosa devo fare ? nord" would yield " nord" and
// the command comparisons would fail.
constexpr std::string_view PROMPT = "Cosa devo fare ? ";
constexpr std::string_view PAUSE_PROMPT = "- Premi <spazio> per continuare -";
// Gives 60, the number of short pauses that pauseLines expects in every recorded pause.
constexpr int SCENE_PAUSE_STEPS = 3 * 20;

// The count is cast to an unsigned size, so `times` must not be negative: -1 would ask for an
// enormous vector. Zero gives an empty list.
std::vector<std::string> repeated(const std::string& line, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), line);
}

// Appends the parts in the order given and keeps blank strings as entries, since a blank line on
// the screen counts in the layouts built with it.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One turn as the screen shows it.
struct Turn {
    std::vector<std::string> shown; // the room line, the objects in view, the events
    std::string command;
    std::vector<std::string> response;
    // An index into the whole vector given to turnsOf, even when the search began at a later
    // `from`. That is what lets it serve as `firstLine` in pauseLines, which counts from the start
    // of the output.
    std::size_t responseLine = 0; // where the response starts among the output's lines
};

// Cuts a stretch of output into turns: a turn's display starts at its room
// line and ends two blank lines above its prompt; a response runs from the
// blank line after the typed command to the blank line before the next room
// line, or to the end.
std::vector<Turn> turnsOf(const std::vector<std::string>& lines, std::size_t from = 0) {
    // The prompts are collected first because both ends of a turn are measured from them: the
    // display lies above its prompt and the response below it.
    std::vector<std::size_t> prompts;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].starts_with(PROMPT)) {
            prompts.push_back(i);
        }
    }
    // Searches upwards, so the room line nearest the prompt wins over any similar text higher up
    // in the previous response. The blank line required above it keeps out a "Sei ..." line in the
    // middle of a passage. When nothing matches, the floor itself is taken as the start.
    auto roomLineAbove = [&](std::size_t prompt, std::size_t floor) {
        // The two lines above the prompt are blank, so prompt - 3 is the last line that can belong
        // to the display, and the room line itself when nothing else is in view. The index is
        // unsigned, so a prompt needs at least three lines before it. Stopping above `floor` also
        // keeps lines[i - 1] within range.
        for (std::size_t i = prompt - 3; i > floor; --i) {
            if (lines[i].starts_with("Sei ") && lines[i - 1].empty()) {
                return i;
            }
        }
        return floor;
    };
    std::vector<Turn> turns;
    std::size_t floor = from;
    for (std::size_t k = 0; k < prompts.size(); ++k) {
        const auto room = roomLineAbove(prompts[k], floor);
        if (k > 0) {
            auto& previous = turns.back();
            previous.response.assign(lines.begin() + static_cast<long>(previous.responseLine),
                                     lines.begin() + static_cast<long>(room - 1));
        }
        Turn turn;
        turn.shown.assign(lines.begin() + static_cast<long>(room),
                          lines.begin() + static_cast<long>(prompts[k] - 2));
        turn.command = lines[prompts[k]].substr(PROMPT.size());
        // Skips the prompt line and the blank line under it.
        turn.responseLine = prompts[k] + 2;
        turns.push_back(turn);
        // The next search may not climb past this prompt, or a turn could claim the display of an
        // earlier one.
        floor = prompts[k] + 1;
    }
    // No prompt follows the last turn, so its response takes everything that is left, including a
    // death sequence or the closing passage. Output without a prompt gives no turns, and back()
    // must not be called then.
    if (!turns.empty()) {
        auto& last = turns.back();
        last.response.assign(lines.begin() + static_cast<long>(last.responseLine), lines.end());
    }
    return turns;
}

// A whole program: the two title keys, then the given lines.
struct Session {
    ScriptedConsole console;
    // Starts at a value that differs from the 0 the tests expect, so a 0 can come from runProgram
    // alone.
    int status = -1;
    std::vector<std::string> lines;

    // The program runs to its end inside the constructor, and a test then inspects the finished
    // record. The input must therefore carry the game to an ending: a victory, a death with its
    // answers, or "fine" confirmed with "s".
    explicit Session(std::vector<std::string> input) : console(withTitleKeys(std::move(input))) {
        status = runProgram(console);
        lines = linesOf(console.output());
    }

    // Static because it is called while `console` is being initialised, before the other members
    // exist. It adds the keys for the first title; a test that plays again has to supply the
    // second pair itself.
    static std::vector<std::string> withTitleKeys(std::vector<std::string> input) {
        input.insert(input.begin(), {" ", " "});
        return input;
    }

    std::vector<Turn> turns() const { return turnsOf(lines); }

    // The line on which each pause fell, counted from `firstLine`; the
    // pauses must fall at the start of a line.
    std::vector<std::size_t> pauseLines(std::size_t firstLine) const {
        // The number of line ends before a pause is the index of the line about to be printed. For
        // "a\nb\n" with a pause at offset 4 the count is 2; with firstLine 1 the result is 1,
        // meaning one line of the response was already on the screen.
        std::vector<std::size_t> at;
        const auto& out = console.output();
        for (const auto& pause : console.pauses()) {
            // These are EXPECT checks because the ASSERT forms return without a value and cannot
            // be used in a function that returns a vector.
            EXPECT_EQ(pause.shortPauses, SCENE_PAUSE_STEPS);
            EXPECT_TRUE(pause.offset > 0 && out[pause.offset - 1] == '\n');
            const auto line = static_cast<std::size_t>(
                std::count(out.begin(), out.begin() + static_cast<long>(pause.offset), '\n'));
            // The subtraction is unsigned: a pause before `firstLine` wraps to a huge number and
            // shows up as a mismatch in the caller's comparison.
            at.push_back(line - firstLine);
        }
        return at;
    }
};

// ---------------------------------------------------------------------------
// The way out of the wood.

struct Step {
    const char* command;
    std::vector<std::string> response;
    // Compared with turns[i + 1] for step i, so each step states both what its command prints and
    // where it leaves the player.
    std::vector<std::string> shownNext; // the display of the turn that follows
};

// These strings must stay above the step tables, which copy them during start-up: objects in one
// source file are initialised in the order they are defined. The room lines also have to begin
// with "Sei ", the mark by which turnsOf finds the start of a display.
const std::string ROOM_CAVE_MOUTH = "Sei all'imboccatura di una grotta.";
const std::string ROOM_EAST_CEMETERY = "Sei in un cimitero che si estende verso sud e verso ovest.";
const std::string ROOM_NORTH_CEMETERY = "Sei in un cimitero che si estende verso nord.";
const std::string ROOM_DEN = "Sei nella tana dei lupi.";
const std::string ROOM_GARDEN_ENTRANCE = "Sei all'ingresso di un giardino buio.";
const std::string SEE_GRAVESTONES = "Vedo delle lapidi.";
const std::string SEE_WOLVES = "Vedo dei lupi famelici.";
const std::string SEE_BOX = "Vedo una cassetta di legno.";
const std::string SEE_CLOSED_GATE = "Vedo un cancello in ferro battuto chiuso.";

// From room 1 to the wolves eating the corpse at the mouth of their den.
const std::vector<Step> FEEDING_THE_WOLVES = {
    {"n", {}, {"Sei ad un bivio.", "Vedo un messaggio accartocciato."}},
    {"n", {}, {"Sei in un bosco tetro.", "Vedo un bambino in piedi che mi osserva."}},
    {"n", {}, {"Sei in un vicolo cieco. Il sentiero s'interrompe.", "Vedo una pala arrugginita."}},
    {"prendi la pala", {"Fatto."}, {"Sei in un vicolo cieco. Il sentiero s'interrompe."}},
    {"s", {}, {"Sei in un bosco tetro.", "Vedo un bambino in piedi che mi osserva."}},
    {"s", {}, {"Sei ad un bivio.", "Vedo un messaggio accartocciato."}},
    {"e", {}, {"Sei in un bosco dai rami contorti.", "Vedo un'insegna sbiadita."}},
    {"e", {}, {ROOM_NORTH_CEMETERY, SEE_GRAVESTONES}},
    {"n", {}, {ROOM_EAST_CEMETERY, SEE_GRAVESTONES}},
    {"scava",
     {"-OK! Mi sembra un buon posto per scavare.", "*", "*"},
     {ROOM_EAST_CEMETERY, SEE_GRAVESTONES, "Vedo una fossa scavata di recente."}},
    {"guarda la fossa",
     {"C'è dentro una bara dal legno marcio."},
     {ROOM_EAST_CEMETERY, SEE_GRAVESTONES, "Vedo una fossa scavata di recente.",
      "Vedo una bara dentro la fossa."}},
    {"apri la bara",
     {"Si apre senza alcuno sforzo.", "*"},
     {ROOM_EAST_CEMETERY, SEE_GRAVESTONES, "Vedo una fossa scavata di recente.",
      "Vedo una bara aperta dentro la fossa.", "Vedo un cadavere in putrefazione."}},
    {"prendi il cadavere",
     {"Fatto."},
     {ROOM_EAST_CEMETERY, SEE_GRAVESTONES, "Vedo una fossa scavata di recente.",
      "Vedo una bara aperta dentro la fossa."}},
    {"s", {}, {ROOM_NORTH_CEMETERY, SEE_GRAVESTONES}},
    {"o", {}, {"Sei in un bosco dai rami contorti.", "Vedo un'insegna sbiadita."}},
    {"o", {}, {"Sei ad un bivio.", "Vedo un messaggio accartocciato."}},
    {"o", {}, {"Sei in un bosco umido."}},
    {"o", {}, {ROOM_CAVE_MOUTH}},
    {"lascia il cadavere", {"*", "*"}, {ROOM_CAVE_MOUTH, SEE_WOLVES}},
};

// While they eat: the key from the den, the talisman from the lower cave,
// the evil force, the gate.
const std::vector<Step> ESCAPING = {
    {"nord", {}, {ROOM_DEN, SEE_BOX}},
    {"rompi la cassetta", {"*", "*"}, {ROOM_DEN, SEE_BOX, "Vedo una grossa chiave."}},
    {"prendi la chiave", {"Fatto."}, {ROOM_DEN, SEE_BOX}},
    {"s", {}, {ROOM_CAVE_MOUTH, SEE_WOLVES}},
    {"e", {}, {"Sei in un bosco umido."}}, // the wolves turn back meanwhile
    {"n", {}, {"Sei davanti ad un menhir."}},
    {"n", {}, {"Sei ad un bivio."}},
    {"o", {}, {ROOM_CAVE_MOUTH}},
    {"entra", {}, {"Sei dentro la grotta."}},
    {"scendi", {}, {"Sei dentro la grotta.", "Vedo un talismano."}},
    {"prendi il talismano", {"Fatto."}, {"Sei dentro la grotta."}},
    {"sali", {}, {"Sei dentro la grotta."}},
    {"e", {}, {ROOM_CAVE_MOUTH}},
    {"n", {}, {"Sei sotto un maestoso albero.", "Vedo dei frutti succulenti."}},
    {"e", {}, {"Sei di fronte ad un muro."}},
    {"est", {"La forza maligna pare svanita."}, {ROOM_GARDEN_ENTRANCE, SEE_CLOSED_GATE}},
    {"nord", {"Il cancello è chiuso."}, {ROOM_GARDEN_ENTRANCE, SEE_CLOSED_GATE}},
    {"apri il cancello",
     {"Fatto!"},
     {ROOM_GARDEN_ENTRANCE, "Vedo un cancello in ferro battuto aperto."}},
};

// Keeps the order and drops the expectations, so the same table serves as input here and as a mere
// route in the death, replay and timer tests.
std::vector<std::string> commandsOf(const std::vector<Step>& steps) {
    std::vector<std::string> commands;
    for (const auto& step : steps) {
        commands.push_back(step.command);
    }
    return commands;
}

TEST(StoryWinningWalk, FromTheUnknownWoodIntoTheGarden) {
    // A copy, since the shared table is constant and other tests use it as it stands.
    auto steps = FEEDING_THE_WOLVES;
    steps.insert(steps.end(), ESCAPING.begin(), ESCAPING.end());
    auto input = commandsOf(steps);
    // Kept out of the steps because no turn follows it, so it has no next display to compare.
    input.push_back("nord");
    Session session(input);

    EXPECT_EQ(session.status, 0);
    // Nothing left over means the game stopped at the last command and not earlier.
    EXPECT_EQ(session.console.pendingInput(), 0u);
    EXPECT_TRUE(session.console.pauses().empty());
    const auto turns = session.turns();
    // An assertion, because the loop reads turns[i + 1]. The tables hold 19 and 18 steps, so 38
    // turns are due, the last being the final "nord".
    ASSERT_EQ(turns.size(), steps.size() + 1);
    // The opening display comes before any command, so no step covers it.
    EXPECT_EQ(turns[0].shown, std::vector<std::string>{"Sei in un bosco sconosciuto."});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i + 1 << ": " << steps[i].command);
        EXPECT_EQ(turns[i].command, steps[i].command);
        // Responses go through hasLayout because some hold "*" entries in place of the text;
        // displays are spelled out in full and compared exactly.
        EXPECT_TRUE(hasLayout(turns[i].response, steps[i].response));
        EXPECT_EQ(turns[i + 1].shown, steps[i].shownNext);
    }
    // The closing passage is the very last thing on the screen: no pause
    // prompt, no death lines, no question.
    EXPECT_EQ(turns.back().command, "nord");
    EXPECT_TRUE(hasLayout(turns.back().response, {"Oltrepassi la soglia e ti trovi nel giardino.",
                                                  "*", "*", "*", "", "*"}));
    EXPECT_TRUE(session.console.output().ends_with("\n"));
}

// ---------------------------------------------------------------------------
// Every way to die, with the pauses among the lines, and the death sequence.

struct DeathCase {
    // Becomes part of the GoogleTest name, so it must be unique within the suite and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> commands; // the last one, or its answer, kills
    std::vector<std::string> passage;  // from the response to the fatal command on
    // Counted in lines from the start of the fatal response: 3 means the pause comes once three
    // lines are printed. Left empty, it demands that the session had no pause at all.
    std::vector<std::size_t> pausesAfterLine = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeathCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DeathCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the list by value, so the shared routes stay unchanged when a case adds its own commands.
std::vector<std::string> with(std::vector<std::string> commands,
                              std::initializer_list<std::string> more) {
    commands.insert(commands.end(), more);
    return commands;
}

// The routes start from the opening room. This one passes the fork and the damp wood to the cave
// mouth, as the step tables show for the same moves.
const std::vector<std::string> TO_THE_DEN_MOUTH = {"n", "o", "o"};
const std::vector<std::string> TO_THE_CHILD = {"n", "n"};
const std::vector<std::string> TO_THE_FRUIT_TREE = {"n", "o", "n", "n", "o", "n"};
const std::vector<std::string> TO_THE_CLEARING = {"n", "e", "s"};
const std::vector<std::string> TO_THE_ZOMBIES = {"n", "e", "e", "e"};
const std::vector<std::string> CHILD_ATTACK = joined({repeated("*", 9), {""}, {"*"}});
// Seven entries, the leading blank included. The replay test cuts its response to seven lines to
// match, so a change of length here must be made there too.
const std::vector<std::string> WOLVES_ATTACK = joined({{""}, repeated("*", 6)});
const std::vector<std::string> POISONED = {"", "*", "*", "*"};

// Empty on purpose: the base class supplies GetParam, and each case builds its own Session.
class StoryDeath : public testing::TestWithParam<DeathCase> {};

TEST_P(StoryDeath, EndsInTheDeathSequence) {
    const auto& c = GetParam();
    // The space answers the pause prompt of the death sequence and "n" declines another game,
    // which ends the program.
    Session session(with(c.commands, {" ", "n"}));
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.console.pendingInput(), 0u);

    const auto turns = session.turns();
    ASSERT_FALSE(turns.empty());
    const auto& last = turns.back();
    // The last response runs to the end of the output, so it holds both the fatal passage and the
    // death sequence; the pause prompt is where the two are split.
    const auto prompt = std::find(last.response.begin(), last.response.end(), PAUSE_PROMPT);
    ASSERT_NE(prompt, last.response.end()) << "no death sequence";
    // waitForSpace leaves a blank line above its prompt.
    const std::vector<std::string> passage(last.response.begin(), prompt - 1);
    EXPECT_TRUE(hasLayout(passage, c.passage));

    // Starts one line before the prompt, so the blank line left out of the passage is checked here
    // as the first expected entry.
    const std::vector<std::string> sequence(prompt - 1, last.response.end());
    EXPECT_TRUE(
        hasLayout(sequence, joined({{"", std::string(PAUSE_PROMPT), "", ""},
                                    {"              Ora sei morto."},
                                    repeated("*", 5),
                                    {"", "Vuoi giocare ancora ? n", "", "", "Ciao!", ""}})));
    // Pauses are counted from the fatal response, the same origin as the passage, so a number in a
    // case can be read as an index into its passage.
    EXPECT_EQ(session.pauseLines(last.responseLine), c.pausesAfterLine);
}

const std::string EATEN_FRUIT = "Mmmmh! Sono veramente gustosi ed appaganti!";
const std::string EATEN_MUSH = "Mmmmh! E' veramente gustosa e vellutata!";

// Each pause number can be traced in its passage. "FruitEaten" has blank lines at indexes 2, 4 and
// 6, so its pauses fall at 3, 5 and 7, just after each of them. "ChildGreetedAndAccepted" sends an
// empty answer first, which makes the question appear twice. "WolvesBackInTheDen" dies before
// another prompt is shown, so the den's display stays inside the response to the last "guarda" and
// has to be listed in the passage. The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    WaysToDie, StoryDeath,
    testing::Values(
        DeathCase{
            "SwampDownInRoomEight", with(TO_THE_DEN_MOUTH, {"s", "scendi"}), {"*", "*", "*", "*"}},
        DeathCase{"WolvesAtTheDenMouthNorth", with(TO_THE_DEN_MOUTH, {"nord"}), WOLVES_ATTACK},
        DeathCase{"WolvesAtTheDenMouthEnter", with(TO_THE_DEN_MOUTH, {"entra"}), WOLVES_ATTACK},
        // The sixth turn after the feeding finds the player still inside.
        DeathCase{
            "WolvesBackInTheDen",
            with(commandsOf(FEEDING_THE_WOLVES), {"nord", "guarda", "guarda", "guarda", "guarda"}),
            joined({{"Non noto nulla di particolare.", "", ROOM_DEN, SEE_BOX}, WOLVES_ATTACK})},
        DeathCase{"ChildTalkedToAndAccepted", with(TO_THE_CHILD, {"parla col bambino", "s"}),
                  joined({{"Stai per dirgli qualcosa, ma lui ti anticipa:", "",
                           "-Vuoi giocare con me ? s", ""},
                          CHILD_ATTACK})},
        DeathCase{"ChildGreetedAndAccepted", with(TO_THE_CHILD, {"ciao", "", "Si"}),
                  joined({{"- Ciao", "ti risponde il bimbo.", "", "-Vuoi giocare con me ? ",
                           "-Vuoi giocare con me ? Si", ""},
                          CHILD_ATTACK})},
        DeathCase{"ChildHit", with(TO_THE_CHILD, {"colpisci il bambino"}), CHILD_ATTACK},
        DeathCase{"ChildPlayedWith", with(TO_THE_CHILD, {"gioca col bimbo"}), CHILD_ATTACK},
        DeathCase{"FruitEaten",
                  with(TO_THE_FRUIT_TREE, {"mangia i frutti"}),
                  joined({{EATEN_FRUIT, "*", "", "*", "", "Forse non erano poi così innocui."},
                          POISONED}),
                  {3, 5, 7}},
        DeathCase{
            "MushEaten",
            with(TO_THE_FRUIT_TREE, {"rompi i frutti", "mangia la pappetta"}),
            joined({{EATEN_MUSH, "*", "", "*", "", "Forse non era poi così innocua."}, POISONED}),
            {3, 5, 7}},
        DeathCase{"FullChaliceDrunk",
                  {"n", "e", "e", "s", "prendi il calice", "n", "o", "o", "o", "n", "n", "o", "n",
                   "prendi i frutti", "rompi i frutti", "riempi il calice", "bevi il calice", "s"},
                  joined({{"", "Vuoi morire ancora ? s", "Come vuoi."}, POISONED})},
        DeathCase{"PistolFiredInTheClearing",
                  with(TO_THE_CLEARING, {"prendi la pistola", "spara"}),
                  {"La pistola esplode con un botto fragoroso.", "*", "", "*", "*", "", "*"},
                  {3, 6}},
        DeathCase{"PistolFiredAtTheZombies",
                  with(TO_THE_CLEARING, {"prendi la pistola", "n", "e", "e", "spara agli zombi"}),
                  {"La pistola esplode con un botto fragoroso.", "*", "", "*", "*", "*", "*"},
                  {3}},
        DeathCase{"ZombiesOnTheWayOut",
                  with(TO_THE_ZOMBIES, {"nord"}),
                  {"Niente da fare!", "*", "*", "*", "", "*"},
                  {5}},
        DeathCase{"ZombiesLookedAt",
                  with(TO_THE_ZOMBIES, {"guarda gli zombi"}),
                  {"Niente da fare!", "*", "*", "*", "", "*"},
                  {5}},
        DeathCase{"Suicide", {"muori"}, {"Come vuoi.", "Aaaaarghhh..."}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Playing again.

TEST(StoryReplay, YesStartsACompleteNewGame) {
    // The first game takes the message and feeds the wolves, and dies on the
    // 48th turn that lets time pass: one turn more and the noise ahead
    // would be heard, had the timers survived.
    std::vector<std::string> first = {"n", "prendi il messaggio", "s"};
    const auto feeding = commandsOf(FEEDING_THE_WOLVES);
    first.insert(first.end(), feeding.begin(), feeding.end());
    // The three opening commands and the 19 feeding steps make 22, so 25 looks are added, and
    // "muori" becomes the 48th command.
    while (first.size() < 47) {
        first.push_back("guarda");
    }
    first.push_back("muori");
    // After the death, a space passes the pause, "s" asks for another game and two more spaces
    // pass the second title. The closing space and "n" answer the second death.
    Session session(joined({first,
                            {" ", "s", " ", " "},
                            {"inventario", "n", "n", "n", "s", "s", "o", "o", "nord", " ", "n"}}));
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.console.pendingInput(), 0u);
    ASSERT_EQ(session.console.clears().size(), 4u); // two per program start

    // The second program start shows the wait line and the title again.
    const auto again =
        std::find(session.lines.begin(), session.lines.end(), "Vuoi giocare ancora ? s");
    // Must stop the test on failure, since the position is used below as an index and as the start
    // of two searches.
    ASSERT_NE(again, session.lines.end());
    const auto from = static_cast<std::size_t>(again - session.lines.begin());
    // Searching from `again` matters: the first program start printed the same lines and would
    // satisfy a search from the top.
    EXPECT_NE(std::find(again, session.lines.end(), "Un attimo di pazienza..."),
              session.lines.end());
    EXPECT_NE(std::find(again, session.lines.end(), "E in fretta."), session.lines.end());

    // Starting at the replay answer leaves out the prompts of the first game, so turns[0] is the
    // first turn of the new one.
    const auto turns = turnsOf(session.lines, from);
    // Nine commands from "inventario" to "nord"; the space and the "n" after them answer other
    // questions and make no turns.
    ASSERT_EQ(turns.size(), 9u);
    EXPECT_EQ(turns[0].shown, std::vector<std::string>{"Sei in un bosco sconosciuto."});
    // The first game ended with the message and the shovel in hand, so an empty inventory shows
    // that possessions were reset. The displays below check that both objects are back in their
    // places.
    EXPECT_EQ(turns[0].response, (std::vector<std::string>{"Possiedi:", "", "- Un bel nulla."}));
    EXPECT_EQ(turns[1].shown, std::vector<std::string>{"Sei in un bosco sconosciuto."});
    EXPECT_EQ(turns[2].shown,
              (std::vector<std::string>{"Sei ad un bivio.", "Vedo un messaggio accartocciato."}));
    EXPECT_EQ(turns[4].shown,
              (std::vector<std::string>{"Sei in un vicolo cieco. Il sentiero s'interrompe.",
                                        "Vedo una pala arrugginita."}));
    // The wolves are back in their den and their timer stopped: north kills.
    EXPECT_EQ(turns[8].shown, std::vector<std::string>{ROOM_CAVE_MOUTH});
    // The rest of the response is the death sequence, so the first seven lines are compared, the
    // length of WOLVES_ATTACK.
    EXPECT_TRUE(hasLayout(
        std::vector<std::string>(turns[8].response.begin(), turns[8].response.begin() + 7),
        WOLVES_ATTACK));
}

// ---------------------------------------------------------------------------
// Time in the wood.

TEST(StoryTimers, TheThreeUneaseLinesComeAtTheirEventTurns) {
    // Rejected commands (unknown verb or word, an infinitive, no verb, no
    // rule) keep time still; "- Qui non ne vedo." does not.
    const std::vector<std::string> rejected = {"vai", "andare", "il", "guarda pentola", "prendi"};
    std::vector<std::string> commands;
    std::vector<bool> letsTimePass;
    // Fills both lists together, so letsTimePass[k] always describes commands[k].
    auto add = [&](const std::string& command, bool passes) {
        commands.push_back(command);
        letsTimePass.push_back(passes);
    };
    // 185 commands carry the game past event turn 174, leaving room to notice a line that comes
    // late or a fourth one.
    for (int turn = 0; turn < 185; ++turn) {
        // One batch of rejected commands falls before the first line is due and one between the
        // second and the third, so if they counted as time the lines would come too early.
        if (turn == 46 || turn == 120) {
            for (const auto& command : rejected) {
                add(command, false);
            }
        }
        // No shovel is in view in the opening room, so this gives the "- Qui non ne vedo." reply
        // that still lets time pass.
        add(turn % 10 == 3 ? "prendi la pala" : "guarda", true);
    }
    Session session(with(commands, {"fine", "s"}));
    const auto turns = session.turns();
    // The extra turn is "fine"; its confirming "s" answers a question and is not a turn.
    ASSERT_EQ(turns.size(), commands.size() + 1);

    struct Expected {
        std::string line;
        int eventTurn;
    };
    const Expected timeline[] = {
        {"Ho sentito un rumore davanti a me!!!", 49},
        {"Qualcuno mi sta osservando!!!", 99},
        {"Ho sentito un rumore alle mie spalle!!!", 174},
    };
    std::vector<Expected> seen;
    int eventTurn = 0;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        // A display runs the events when the command before it let time pass. The opening display
        // has no command before it and counts as event turn 1, so turn 49 follows 48 such
        // commands. With the five rejected ones it is found at k = 53.
        const bool eventsRan = k == 0 || letsTimePass[k - 1];
        eventTurn += eventsRan ? 1 : 0;
        // Index 0 is the room line. The opening room shows no objects and the player never leaves
        // it, so anything after that line is an event.
        for (std::size_t i = 1; i < turns[k].shown.size(); ++i) {
            seen.push_back({turns[k].shown[i], eventTurn});
            EXPECT_TRUE(eventsRan) << turns[k].shown[i];
        }
    }
    // Equal sizes are required before the two lists are compared by index.
    ASSERT_EQ(seen.size(), std::size(timeline));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].line, timeline[i].line);
        EXPECT_EQ(seen[i].eventTurn, timeline[i].eventTurn) << timeline[i].line;
    }
}

TEST(StoryTimers, TheWolvesEatTurnBackAndLeave) {
    Session session(joined({commandsOf(FEEDING_THE_WOLVES),
                            repeated("guarda i lupi", 8),
                            {"guarda la grotta", "fine", "s"}}));
    const auto turns = session.turns();
    // Also the index of the first turn after the feeding, since the feeding commands occupy turns
    // 0 to 18.
    const auto fed = FEEDING_THE_WOLVES.size();
    // Eight looks at the wolves, one at the cave and "fine" make the ten.
    ASSERT_EQ(turns.size(), fed + 10);

    struct Stage {
        std::vector<std::string> shown;
        std::string lookAtWolves;
    };
    const std::string EATING = "Stanno divorando velocemente la carne.";
    const std::vector<std::string> OUT_EATING = {ROOM_CAVE_MOUTH, SEE_WOLVES};
    // One entry for each look, with the timer value beside it. At 0 the display still lists the
    // wolves while the look already finds none: objects are printed before the events of the turn
    // take the wolves away. They are missing from the display one turn later.
    const Stage stages[] = {
        {OUT_EATING, EATING}, // 6
        {OUT_EATING, EATING}, // 5
        {OUT_EATING, EATING}, // 4
        {OUT_EATING, EATING}, // 3
        {OUT_EATING, EATING}, // 2
        {{ROOM_CAVE_MOUTH, SEE_WOLVES, "I lupi tornano dentro la grotta."},
         "Stanno tornando dentro la loro tana."}, // 1
        {OUT_EATING, "Qui non ne vedo."},         // 0: they leave play
        {{ROOM_CAVE_MOUTH}, "Qui non ne vedo."},  // gone
    };
    for (std::size_t j = 0; j < std::size(stages); ++j) {
        const auto& turn = turns[fed + j];
        SCOPED_TRACE(testing::Message() << "turn " << j + 1 << " after the feeding");
        EXPECT_EQ(turn.shown, stages[j].shown);
        EXPECT_EQ(turn.response, std::vector<std::string>{stages[j].lookAtWolves});
    }
    // With the wolves back inside, the cave mouth is dark again.
    EXPECT_TRUE(hasLayout(turns[fed + 8].response, {"*", "*", "*", "*"}));
}

TEST(StoryTimers, SlippingInAsTheWolvesTurnBackIsSafe) {
    // The warning comes with the timer at 1: north still leads in, and the
    // next turn only takes the wolves out of play.
    Session session(
        joined({commandsOf(FEEDING_THE_WOLVES), repeated("guarda", 5), {"nord", "fine", "s"}}));
    EXPECT_EQ(session.status, 0);
    const auto turns = session.turns();
    const auto fed = FEEDING_THE_WOLVES.size();
    // The five looks, "nord" and "fine" make seven turns; had the wolves killed the player, the
    // count would fall short.
    ASSERT_EQ(turns.size(), fed + 7);
    EXPECT_EQ(turns[fed + 5].shown, (std::vector<std::string>{ROOM_CAVE_MOUTH, SEE_WOLVES,
                                                              "I lupi tornano dentro la grotta."}));
    EXPECT_EQ(turns[fed + 5].command, "nord");
    // An empty response is the sign of a plain move; the attack would have printed its passage
    // here.
    EXPECT_TRUE(turns[fed + 5].response.empty());
    // The den shows its box and no wolves, and the game goes on to the next prompt. In the
    // "WolvesBackInTheDen" case the player is already inside when the warning turn comes, and
    // dies.
    EXPECT_EQ(turns[fed + 6].shown, (std::vector<std::string>{ROOM_DEN, SEE_BOX}));
    EXPECT_EQ(turns[fed + 6].response,
              (std::vector<std::string>{"Vuoi smettere di giocare ? s", ""}));
}

} // namespace
} // namespace bosco
