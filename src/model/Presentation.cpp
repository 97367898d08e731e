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
    for (int object = 1; object <= game.world.objectCount(); ++object) {
        if (std::abs(game.state.location(object)) == listLocation) {
            game.console.printText(listPrefix);
            game.console.printText(game.world.object(object).description);
            game.console.printText(".");
            game.console.newLine();
            listed = true;
        }
    }
    return listed;
}

} // namespace bosco
