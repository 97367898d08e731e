#pragma once

#include "console/Console.hpp"

#include <string_view>

namespace bosco {

// "- Premi <spazio> per continuare -", then only the space bar goes on.
void waitForSpace(Console& console);
// Asks until the first character of the answer folds to "S" or "N".
bool askYesNo(Console& console, std::string_view question);
// Waits PAUSE_STEPS_PER_UNIT short pauses a unit; nothing for 0 or less.
void timedPause(Console& console, int units);

} // namespace bosco
