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
    {1, "goDirection", &goDirection},
    {2, "takeObject", &takeObject},
    {3, "dropObject", &dropObject},
    {4, "lookAround", &lookAround},
    {5, "saveGame", &saveGame},
    {6, "restoreGame", &restoreGame},
    {7, "showInventory", &showInventory},
    {8, "quitGame", &quitGame},
    {9, "lookAtMessage", &lookAtMessage},
    {10, "describeShovel", SHOVEL},
    {11, "lookAtCaveMouth", &lookAtCaveMouth},
    {12, "describeWood", WOOD},
    {13, "describeTrees", TREES},
    {14, "describePath", PATH},
    {15, "describeMoon", MOON},
    {16, "describeFog", FOG},
    {17, "describeFork", FORK},
    {18, "describeSign", SIGN},
    {19, "readSign", SIGN_TEXT},
    {20, "describeChild", CHILD},
    {21, "talkToChild", &talkToChild},
    {22, "childAttack", &childAttack},
    {23, "digWrongPlace", &digWrongPlace},
    {24, "digGrave", &digGrave},
    {25, "lookIntoGrave", &lookIntoGrave},
    {26, "openCoffin", &openCoffin},
    {27, "lookAtCorpse", &lookAtCorpse},
    {28, "describeCoffin", COFFIN},
    {29, "describeMeat", MEAT},
    {30, "feedWolves", &feedWolves},
    {31, "describeBox", BOX},
    {32, "boxLidNailed", BOX_LID},
    {33, "shakeBox", BOX_SHAKEN},
    {34, "breakBox", &breakBox},
    {35, "describeKey", KEY},
    {36, "describeSwamp", SWAMP},
    {37, "describeMenhir", MENHIR},
    {38, "describeSigns", SIGNS},
    {39, "sinkInSwamp", &sinkInSwamp},
    {40, "describeFruitTree", FRUIT_TREE},
    {41, "describeFruit", FRUIT},
    {42, "describeWall", WALL},
    {43, "eatFruit", &eatFruit},
    {44, "describeClearing", CLEARING},
    {45, "describeCemetery", CEMETERY},
    {46, "describeGravestones", GRAVESTONES},
    {47, "describeTalisman", TALISMAN},
    {48, "describePistol", PISTOL},
    {49, "describeChapel", CHAPEL},
    {50, "lookAtChalice", &lookAtChalice},
    {51, "enterDenNorth", &enterDenNorth},
    {52, "lookAtWolves", &lookAtWolves},
    {53, "crossEvilForce", &crossEvilForce},
    {54, "zombiesAttack", &zombiesAttack},
    {55, "firePistol", &firePistol},
    {56, "nearCliffEdge", CLIFF_EDGE},
    {57, "describeMountains", MOUNTAINS},
    {58, "enterGarden", &enterGarden},
    {59, "lookAtGate", &lookAtGate},
    {60, "openGate", &openGate},
    {61, "readMessage", &readMessage},
    {62, "describeLichens", LICHENS},
    {63, "describeNames", NAMES},
    {64, "moveGravestones", GRAVESTONES_STAY},
    {65, "moveMenhir", MENHIR_STAYS},
    {66, "crushFruit", &crushFruit},
    {67, "describeMush", MUSH},
    {68, "drinkFromChalice", &drinkFromChalice},
    {69, "fillChalice", &fillChalice},
    {70, "commitSuicide", &commitSuicide},
    {71, "describeCaveInside", CAVE_INSIDE},
    {72, "enterDen", &enterDen},
    {73, "enterCave", &enterCave},
    {74, "cannotFindWayOut", NO_WAY_OUT},
    {75, "smellFruit", FRUIT_SCENT},
    {76, "greetChild", &greetChild},
    {77, "talkNonsense", TALK_NONSENSE},
    {78, "beNotRidiculous", RIDICULOUS},
    {79, "describeAltar", ALTAR},
    {80, "unused"},
    {81, "burnMessage", &burnMessage},
    {82, "lightMatches", &lightMatches},
    {83, "unused"},
    {84, "unused"},
    {85, "unused"},
}};

// Numbers no rule names; their slots stay empty on purpose.
constexpr std::array UNUSED_ROUTINES{80, 83, 84, 85};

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
        const bool noLines =
            std::holds_alternative<FixedLines>(binding.action) && binding.lines().empty();
        if (bound == unused || noLines) {
            return false;
        }
    }
    return true;
}
static_assert(boundOnceOrEmptyOnPurpose(),
              "every routine is bound to a function or to its fixed lines, but the unused ones");

} // namespace

const RoutineBinding* routineBinding(int number) {
    if (number < 1 || number > ROUTINE_COUNT) {
        return nullptr;
    }
    return &ROUTINES[static_cast<std::size_t>(number - 1)];
}

} // namespace bosco
