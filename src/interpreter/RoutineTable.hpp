#pragma once

#include "model/Game.hpp"

#include <span>
#include <string_view>

namespace bosco {

inline constexpr int ROUTINE_COUNT = 85;

// What an action routine's number is bound to: a function, or the fixed
// lines that are all the routine prints. Neither for a number no rule names.
struct RoutineBinding {
    int number;
    std::string_view name;
    Routine run = nullptr;
    std::span<const std::string_view> lines = {};
};

// The binding of action routine `number`, 1 to ROUTINE_COUNT; nullptr outside.
const RoutineBinding* routineBinding(int number);

} // namespace bosco
