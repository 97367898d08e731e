/*
 * Prints the room and lists of objects. describeRoom passes the current room to listObjects, and
 * the inventory uses the same function with CARRIED.
 */
#include "model/Presentation.hpp"

#include <cstdlib>

namespace bosco {

void describeRoom(Game& game) {
    auto& console = game.console;
    console.newLine();
    console.printText("Sei ");
    console.printText(game.world.room(game.state.currentRoom).description);
    console.printText(".");
    console.newLine();
    listObjects(game, game.state.currentRoom, "Vedo ");
}

bool listObjects(Game& game, int listLocation, std::string_view listPrefix) {
    bool listed = false;
    const auto* const objects = game.world.objects.data();
    const auto* const locations = game.state.locations.data();
    const std::size_t count = game.world.objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The sign is ignored: an object at -7 is listed in room 7 like one at 7, though
        // takeObject refuses it.
        if (std::abs(locations[i]) == listLocation) {
            game.console.printText(listPrefix);
            game.console.printText(objects[i].description);
            game.console.printText(".");
            game.console.newLine();
            listed = true;
        }
    }
    return listed;
}

} // namespace bosco
