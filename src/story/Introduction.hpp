#pragma once

#include "console/Console.hpp"

namespace bosco {

// The title screen and the introduction, up to and including "E in fretta.".
void showTitleAndIntroduction(Console& console);

} // namespace bosco
