#pragma once

#include "model/Game.hpp"

#include <string>

namespace bosco {

inline constexpr std::string_view NONSENSE = "- Ma non dire scemenze.";
inline constexpr std::string_view NOT_HERE = "- Qui non ne vedo.";

// The lowest-numbered object named by `noun` that is carried or in view.
int objectAtHand(const Game& game, int noun);

// Binary search of the rule table; 0 when no rule has the key.
ActionCode findRule(const World& world, RuleKey key);

// Runs action routine `code`; a code outside 1 to 85 prints it and " ???".
void runAction(Game& game, int code);

// Tries this room's keys, then any room's, the noun before any noun, and
// applies the first rule found. Returns the complaint for the message slot
// when no rule answers, else the empty text.
std::string_view resolveCommand(Game& game, int verbCode, int nounCode);

} // namespace bosco
