#pragma once

#include "model/Game.hpp"

#include <string_view>

namespace bosco {

// A blank line, "Sei " + the room + ".", and a "Vedo " line per object in view.
void describeRoom(Game& game);

// One line per object whose location has the absolute value `listLocation`,
// in table order; true when at least one line was written.
bool listObjects(Game& game, int listLocation, std::string_view listPrefix);

} // namespace bosco
