#pragma once

#include "model/Game.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bosco {

inline constexpr std::string_view SAVE_FILE_NAME = "VARNO.SIT";

// The range of every number in a saved game: the reader takes no other, so
// nothing the game keeps and saves may leave it.
inline constexpr int SAVED_VALUE_MIN = -32768;
inline constexpr int SAVED_VALUE_MAX = 32767;

void saveGame(Game& game);
void restoreGame(Game& game);

// The file's bytes: one line per object's location, then the room, the five
// story timers and the ten reserved values, joined by commas; CR LF ends.
std::string formatSavedGame(const GameState& state);

// Reads the numbers back in the same order, whatever separates them; nullopt
// when they are too few, not whole numbers, beyond 16 bits, or name a room
// or a location that cannot be.
std::optional<GameState> parseSavedGame(std::string_view text, const World& world);

} // namespace bosco
