#include "model/SavedGame.hpp"

namespace bosco {

void saveGame(Game&) {}

void restoreGame(Game&) {}

} // namespace bosco
