/*
 * Turns a verb and a noun into the run of one action. resolveCommand stores both codes in
 * game.command, looks up the object at hand, then tries its keys from narrow to broad; the first
 * key with a rule ends the search. The object must be looked up before the keys are tried, because
 * tryRule reads it to decide on a refusal.
 */
#include "interpreter/RuleLookup.hpp"

#include "interpreter/RoutineTable.hpp"

#include <algorithm>
#include <cstdlib>

namespace bosco {

namespace {

// True when the key has a rule, whatever followed.
bool tryRule(Game& game, RuleKey key) {
    int code = findRule(game.world, key);
    if (code == 0) {
        return false;
    }
    // A negative code asks for the noun's object at hand: -12 runs action 12, or answers NOT_HERE
    // when atHandObject is 0. The refusal counts as an answer, so broader keys are not tried.
    if (game.command.nounCode != NO_WORD && code < 0) {
        code = -code;
        if (game.command.atHandObject == 0) {
            game.say(NOT_HERE);
            return true;
        }
    }
    runAction(game, code);
    return true;
}

} // namespace

int objectAtHand(const Game& game, int noun) {
    const int room = game.state.currentRoom;
    const auto& objects = game.world.objects;
    const auto& locations = game.state.locations;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Location location = locations[i];
        if (objects[i].noun == noun && (location == CARRIED || std::abs(location) == room)) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

ActionCode findRule(const World& world, RuleKey key) {
    const auto& rules = world.rules;
    // Needs the rules sorted by ascending key. The search may stop at a larger key, hence the
    // equality test.
    const auto found =
        std::lower_bound(rules.begin(), rules.end(), key,
                         [](const Rule& rule, RuleKey wanted) { return rule.key < wanted; });
    return found != rules.end() && found->key == key ? found->code : 0;
}

void runAction(Game& game, int code) {
    const auto* binding = routineBinding(code);
    if (binding == nullptr) {
        game.console.printNumber(code);
        game.say(" ???");
        return;
    }
    if (const auto routine = binding->function()) {
        routine(game);
    } else {
        game.sayLines(binding->lines());
    }
}

std::string_view resolveCommand(Game& game, int verbCode, int nounCode) {
    game.command.verbCode = verbCode;
    game.command.nounCode = nounCode;
    const bool hasNoun = nounCode != NO_WORD;
    if (hasNoun) {
        game.command.atHandObject = objectAtHand(game, nounCode);
    }
    const int room = game.state.currentRoom;
    if (tryRule(game, ruleKey(room, verbCode, nounCode)) ||
        (hasNoun && tryRule(game, ruleKey(room, verbCode, ANY_NOUN))) ||
        tryRule(game, ruleKey(0, verbCode, nounCode)) ||
        (hasNoun && tryRule(game, ruleKey(0, verbCode, ANY_NOUN)))) {
        return {};
    }
    return NONSENSE;
}

} // namespace bosco
