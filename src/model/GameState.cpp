/*
 * Builds a new game's state from the objects' starting locations, in table order; the other fields
 * stay 0.
 */
#include "model/GameState.hpp"

namespace bosco {

GameState GameState::initial(const World& world) {
    GameState state;
    state.locations.reserve(world.objects.size());
    for (const auto& object : world.objects) {
        state.locations.push_back(object.initialLocation);
    }
    return state;
}

} // namespace bosco
