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
    {10, "describeShovel", nullptr, SHOVEL},
    {11, "lookAtCaveMouth", &lookAtCaveMouth},
    {12, "describeWood", nullptr, WOOD},
    {13, "describeTrees", nullptr, TREES},
    {14, "describePath", nullptr, PATH},
    {15, "describeMoon", nullptr, MOON},
    {16, "describeFog", nullptr, FOG},
    {17, "describeFork", nullptr, FORK},
    {18, "describeSign", nullptr, SIGN},
    {19, "readSign", nullptr, SIGN_TEXT},
    {20, "describeChild", nullptr, CHILD},
    {21, "talkToChild", &talkToChild},
    {22, "childAttack", &childAttack},
    {23, "digWrongPlace", &digWrongPlace},
    {24, "digGrave", &digGrave},
    {25, "lookIntoGrave", &lookIntoGrave},
    {26, "openCoffin", &openCoffin},
    {27, "lookAtCorpse", &lookAtCorpse},
    {28, "describeCoffin", nullptr, COFFIN},
    {29, "describeMeat", nullptr, MEAT},
    {30, "feedWolves", &feedWolves},
    {31, "describeBox", nullptr, BOX},
    {32, "boxLidNailed", nullptr, BOX_LID},
    {33, "shakeBox", nullptr, BOX_SHAKEN},
    {34, "breakBox", &breakBox},
    {35, "describeKey", nullptr, KEY},
    {36, "describeSwamp", nullptr, SWAMP},
    {37, "describeMenhir", nullptr, MENHIR},
    {38, "describeSigns", nullptr, SIGNS},
    {39, "sinkInSwamp", &sinkInSwamp},
    {40, "describeFruitTree", nullptr, FRUIT_TREE},
    {41, "describeFruit", nullptr, FRUIT},
    {42, "describeWall", nullptr, WALL},
    {43, "eatFruit", &eatFruit},
    {44, "describeClearing", nullptr, CLEARING},
    {45, "describeCemetery", nullptr, CEMETERY},
    {46, "describeGravestones", nullptr, GRAVESTONES},
    {47, "describeTalisman", nullptr, TALISMAN},
    {48, "describePistol", nullptr, PISTOL},
    {49, "describeChapel", nullptr, CHAPEL},
    {50, "lookAtChalice", &lookAtChalice},
    {51, "enterDenNorth", &enterDenNorth},
    {52, "lookAtWolves", &lookAtWolves},
    {53, "crossEvilForce", &crossEvilForce},
    {54, "zombiesAttack", &zombiesAttack},
    {55, "firePistol", &firePistol},
    {56, "nearCliffEdge", nullptr, CLIFF_EDGE},
    {57, "describeMountains", nullptr, MOUNTAINS},
    {58, "enterGarden", &enterGarden},
    {59, "lookAtGate", &lookAtGate},
    {60, "openGate", &openGate},
    {61, "readMessage", &readMessage},
    {62, "describeLichens", nullptr, LICHENS},
    {63, "describeNames", nullptr, NAMES},
    {64, "moveGravestones", nullptr, GRAVESTONES_STAY},
    {65, "moveMenhir", nullptr, MENHIR_STAYS},
    {66, "crushFruit", &crushFruit},
    {67, "describeMush", nullptr, MUSH},
    {68, "drinkFromChalice", &drinkFromChalice},
    {69, "fillChalice", &fillChalice},
    {70, "commitSuicide", &commitSuicide},
    {71, "describeCaveInside", nullptr, CAVE_INSIDE},
    {72, "enterDen", &enterDen},
    {73, "enterCave", &enterCave},
    {74, "cannotFindWayOut", nullptr, NO_WAY_OUT},
    {75, "smellFruit", nullptr, FRUIT_SCENT},
    {76, "greetChild", &greetChild},
    {77, "talkNonsense", nullptr, TALK_NONSENSE},
    {78, "beNotRidiculous", nullptr, RIDICULOUS},
    {79, "describeAltar", nullptr, ALTAR},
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
        const int bound = (binding.run != nullptr ? 1 : 0) + (binding.lines.empty() ? 0 : 1);
        if (bound != (unused ? 0 : 1)) {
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
