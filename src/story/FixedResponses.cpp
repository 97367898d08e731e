#include "story/Routines.hpp"

namespace bosco {

std::span<const std::string_view> fixedResponse(int) { return {}; }

std::span<const int> fixedResponseNumbers() { return {}; }

void printLines(Game& game, std::span<const std::string_view> lines) {
    for (auto line : lines) {
        game.say(line);
    }
}

} // namespace bosco
