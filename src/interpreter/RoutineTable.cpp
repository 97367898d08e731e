#include "interpreter/RoutineTable.hpp"

#include "model/SavedGame.hpp"
#include "model/StandardActions.hpp"
#include "story/Routines.hpp"

#include <algorithm>
#include <array>

namespace bosco {

namespace {

template <int NUMBER> constexpr RoutineBinding fixed(std::string_view name) {
    return {NUMBER, name, &printFixedResponse<NUMBER>, true};
}

// Every number the rules may name, in order: the interpreter's own verbs,
// the saved game, and the story's routines, scripted or fixed lines.
constexpr std::array<RoutineBinding, ROUTINE_COUNT> ROUTINES{{
    {1, "goDirection", &goDirection, false},
    {2, "takeObject", &takeObject, false},
    {3, "dropObject", &dropObject, false},
    {4, "lookAround", &lookAround, false},
    {5, "saveGame", &saveGame, false},
    {6, "restoreGame", &restoreGame, false},
    {7, "showInventory", &showInventory, false},
    {8, "quitGame", &quitGame, false},
    {9, "lookAtMessage", &lookAtMessage, false},
    fixed<10>("describeShovel"),
    {11, "lookAtCaveMouth", &lookAtCaveMouth, false},
    fixed<12>("describeWood"),
    fixed<13>("describeTrees"),
    fixed<14>("describePath"),
    fixed<15>("describeMoon"),
    fixed<16>("describeFog"),
    fixed<17>("describeFork"),
    fixed<18>("describeSign"),
    fixed<19>("readSign"),
    fixed<20>("describeChild"),
    {21, "talkToChild", &talkToChild, false},
    {22, "childAttack", &childAttack, false},
    {23, "digWrongPlace", &digWrongPlace, false},
    {24, "digGrave", &digGrave, false},
    {25, "lookIntoGrave", &lookIntoGrave, false},
    {26, "openCoffin", &openCoffin, false},
    {27, "lookAtCorpse", &lookAtCorpse, false},
    fixed<28>("describeCoffin"),
    fixed<29>("describeMeat"),
    {30, "feedWolves", &feedWolves, false},
    fixed<31>("describeBox"),
    fixed<32>("boxLidNailed"),
    fixed<33>("shakeBox"),
    {34, "breakBox", &breakBox, false},
    fixed<35>("describeKey"),
    fixed<36>("describeSwamp"),
    fixed<37>("describeMenhir"),
    fixed<38>("describeSigns"),
    {39, "sinkInSwamp", &sinkInSwamp, false},
    fixed<40>("describeFruitTree"),
    fixed<41>("describeFruit"),
    fixed<42>("describeWall"),
    {43, "eatFruit", &eatFruit, false},
    fixed<44>("describeClearing"),
    fixed<45>("describeCemetery"),
    fixed<46>("describeGravestones"),
    fixed<47>("describeTalisman"),
    fixed<48>("describePistol"),
    fixed<49>("describeChapel"),
    {50, "lookAtChalice", &lookAtChalice, false},
    {51, "enterDenNorth", &enterDenNorth, false},
    {52, "lookAtWolves", &lookAtWolves, false},
    {53, "crossEvilForce", &crossEvilForce, false},
    {54, "zombiesAttack", &zombiesAttack, false},
    {55, "firePistol", &firePistol, false},
    fixed<56>("nearCliffEdge"),
    fixed<57>("describeMountains"),
    {58, "enterGarden", &enterGarden, false},
    {59, "lookAtGate", &lookAtGate, false},
    {60, "openGate", &openGate, false},
    {61, "readMessage", &readMessage, false},
    fixed<62>("describeLichens"),
    fixed<63>("describeNames"),
    fixed<64>("moveGravestones"),
    fixed<65>("moveMenhir"),
    {66, "crushFruit", &crushFruit, false},
    fixed<67>("describeMush"),
    {68, "drinkFromChalice", &drinkFromChalice, false},
    {69, "fillChalice", &fillChalice, false},
    {70, "commitSuicide", &commitSuicide, false},
    fixed<71>("describeCaveInside"),
    {72, "enterDen", &enterDen, false},
    {73, "enterCave", &enterCave, false},
    fixed<74>("cannotFindWayOut"),
    fixed<75>("smellFruit"),
    {76, "greetChild", &greetChild, false},
    fixed<77>("talkNonsense"),
    fixed<78>("beNotRidiculous"),
    fixed<79>("describeAltar"),
    {80, "unused", nullptr, false},
    {81, "burnMessage", &burnMessage, false},
    {82, "lightMatches", &lightMatches, false},
    {83, "unused", nullptr, false},
    {84, "unused", nullptr, false},
    {85, "unused", nullptr, false},
}};

constexpr bool numberedInOrder() {
    for (std::size_t i = 0; i < ROUTINES.size(); ++i) {
        if (ROUTINES[i].number != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return true;
}
static_assert(numberedInOrder(), "slot n of the routine table must hold routine n");

// Numbers no rule names; their slots stay empty on purpose.
constexpr std::array UNUSED_ROUTINES{80, 83, 84, 85};

} // namespace

const RoutineBinding* routineBinding(int number) {
    if (number < 1 || number > ROUTINE_COUNT) {
        return nullptr;
    }
    return &ROUTINES[static_cast<std::size_t>(number - 1)];
}

std::vector<std::string> checkRoutineTable() {
    std::vector<std::string> problems;
    // Run at every start, so a sound table costs no text at all.
    const auto label = [](const RoutineBinding& binding) {
        return "routine " + std::to_string(binding.number) + " (" + std::string(binding.name) + ")";
    };
    for (const auto& binding : ROUTINES) {
        const bool unused = std::find(UNUSED_ROUTINES.begin(), UNUSED_ROUTINES.end(),
                                      binding.number) != UNUSED_ROUTINES.end();
        if ((binding.run == nullptr) != unused) {
            problems.push_back(label(binding) +
                               (unused ? ": bound, but no rule may name it" : ": not bound"));
        }
        if (binding.fixedResponse && fixedResponse(binding.number).empty()) {
            problems.push_back(label(binding) + ": its fixed lines are missing");
        }
    }
    for (int number : fixedResponseNumbers()) {
        const auto* binding = routineBinding(number);
        if (binding == nullptr || !binding->fixedResponse) {
            problems.push_back("fixed lines for routine " + std::to_string(number) +
                               " are not bound to it");
        }
    }
    return problems;
}

} // namespace bosco
