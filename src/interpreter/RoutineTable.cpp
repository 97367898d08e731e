/*
 * Binds each routine number to a function or to fixed lines, in a table built at compile time.
 * Routine n stands in slot n - 1, so routineBinding reaches it by index, without a search. Two
 * static_asserts check the order of the numbers and that the empty slots are just those listed as
 * unused, so a slip in editing the table stops the build.
 */
#include "interpreter/RoutineTable.hpp"

#include "model/SavedGame.hpp"
#include "model/StandardActions.hpp"
#include "story/FixedLines.hpp"
#include "story/Routines.hpp"

#include <algorithm>
#include <array>

namespace bosco {

namespace {

using namespace fixedLines;

// Every number the rules may name, in order: the interpreter's own verbs,
// the saved game, and the story's routines, scripted or fixed lines. The
// numbers are kept here and nowhere else.
constexpr std::array<RoutineBinding, ROUTINE_COUNT> ROUTINES{{
    {1, &goDirection},
    {2, &takeObject},
    {3, &dropObject},
    {4, &lookAround},
    {5, &saveGame},
    {6, &restoreGame},
    {7, &showInventory},
    {8, &quitGame},
    {9, &lookAtMessage},
    {10, SHOVEL},
    {11, &lookAtCaveMouth},
    {12, WOOD},
    {13, TREES},
    {14, PATH},
    {15, MOON},
    {16, FOG},
    {17, FORK},
    {18, SIGN},
    {19, SIGN_TEXT},
    {20, CHILD},
    {21, &talkToChild},
    {22, &childAttack},
    {23, &digWrongPlace},
    {24, &digGrave},
    {25, &lookIntoGrave},
    {26, &openCoffin},
    {27, &lookAtCorpse},
    {28, COFFIN},
    {29, MEAT},
    {30, &feedWolves},
    {31, BOX},
    {32, BOX_LID},
    {33, BOX_SHAKEN},
    {34, &breakBox},
    {35, KEY},
    {36, SWAMP},
    {37, MENHIR},
    {38, SIGNS},
    {39, &sinkInSwamp},
    {40, FRUIT_TREE},
    {41, FRUIT},
    {42, WALL},
    {43, &eatFruit},
    {44, CLEARING},
    {45, CEMETERY},
    {46, GRAVESTONES},
    {47, TALISMAN},
    {48, PISTOL},
    {49, CHAPEL},
    {50, &lookAtChalice},
    {51, &enterDenNorth},
    {52, &lookAtWolves},
    {53, &crossEvilForce},
    {54, &zombiesAttack},
    {55, &firePistol},
    {56, CLIFF_EDGE},
    {57, MOUNTAINS},
    {58, &enterGarden},
    {59, &lookAtGate},
    {60, &openGate},
    {61, &readMessage},
    {62, LICHENS},
    {63, NAMES},
    {64, GRAVESTONES_STAY},
    {65, MENHIR_STAYS},
    {66, &crushFruit},
    {67, MUSH},
    {68, &drinkFromChalice},
    {69, &fillChalice},
    {70, &commitSuicide},
    {71, CAVE_INSIDE},
    {72, &enterDen},
    {73, &enterCave},
    {74, NO_WAY_OUT},
    {75, FRUIT_SCENT},
    {76, &greetChild},
    {77, TALK_NONSENSE},
    {78, RIDICULOUS},
    {79, ALTAR},
    {80},
    {81, &burnMessage},
    {82, &lightMatches},
    {83},
    {84},
    {85},
}};

// Numbers no rule names; their slots stay empty on purpose.
constexpr std::array UNUSED_ROUTINES{80, 83, 84, 85};

// Slot 9 must carry 10, for example. A number left out, repeated or swapped fails, and so does a
// row missing at the end, since its slot is then filled with number 0.
constexpr bool numberedInOrder() {
    for (std::size_t i = 0; i < ROUTINES.size(); ++i) {
        if (ROUTINES[i].number != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return true;
}
static_assert(numberedInOrder(), "slot n of the routine table must hold routine n");

// A function or fixed lines, one of the two, in every slot but those left
// empty on purpose.
constexpr bool boundOnceOrEmptyOnPurpose() {
    for (const auto& binding : ROUTINES) {
        const bool unused = std::find(UNUSED_ROUTINES.begin(), UNUSED_ROUTINES.end(),
                                      binding.number) != UNUSED_ROUTINES.end();
        const bool bound = !std::holds_alternative<std::monostate>(binding.action);
        // Lines with nothing in them would count as bound, since the variant does hold a
        // FixedLines, yet the routine would print nothing; so they are refused separately.
        const bool noLines =
            std::holds_alternative<FixedLines>(binding.action) && binding.lines().empty();
        // Equal flags are wrong both ways: bound though listed as unused, or empty though not
        // listed. Giving 80 a function therefore also means taking it out of UNUSED_ROUTINES.
        if (bound == unused || noLines) {
            return false;
        }
    }
    return true;
}
static_assert(boundOnceOrEmptyOnPurpose(),
              "every routine is bound to a function or to its fixed lines, but the unused ones");

} // namespace

// A pointer that is not null does not yet mean there is something to run: 80 gives a binding with
// neither function nor lines.
const RoutineBinding* routineBinding(int number) {
    if (number < 1 || number > ROUTINE_COUNT) {
        return nullptr;
    }
    // The range check has to come first, as 0 would turn into a huge index here. The pointer leads
    // into the constant table and stays valid as long as the program runs.
    return &ROUTINES[static_cast<std::size_t>(number - 1)];
}

} // namespace bosco
