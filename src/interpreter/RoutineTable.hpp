#pragma once

#include "model/Game.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace bosco {

inline constexpr int ROUTINE_COUNT = 85;

struct RoutineBinding {
    int number;
    std::string_view name;
    Routine run;        // nullptr: a number no rule names, left empty on purpose
    bool fixedResponse; // run only prints the story's fixed lines for the number
};

// The binding of action routine `number`, 1 to ROUTINE_COUNT; nullptr outside.
const RoutineBinding* routineBinding(int number);

// What is wrong with the table: a slot without a routine that was not left
// empty on purpose, or fixed lines missing or unbound. Empty when sound.
std::vector<std::string> checkRoutineTable();

} // namespace bosco
