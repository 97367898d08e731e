#pragma once

#include "model/Game.hpp"

#include <span>
#include <string_view>
#include <variant>

namespace bosco {

inline constexpr int ROUTINE_COUNT = 85;

using FixedLines = std::span<const std::string_view>;

// What an action routine's number is bound to: a function, or the fixed
// lines that are all the routine prints. Neither for a number no rule names.
struct RoutineBinding {
    int number;
    std::variant<std::monostate, Routine, FixedLines> action = {};

    // The function, or nullptr; the lines, or none.
    constexpr Routine function() const {
        const auto* routine = std::get_if<Routine>(&action);
        return routine != nullptr ? *routine : nullptr;
    }
    constexpr FixedLines lines() const {
        const auto* lines = std::get_if<FixedLines>(&action);
        return lines != nullptr ? *lines : FixedLines{};
    }
};

// The binding of action routine `number`, 1 to ROUTINE_COUNT; nullptr outside.
const RoutineBinding* routineBinding(int number);

} // namespace bosco
