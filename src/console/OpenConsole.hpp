#pragma once

#include "console/Console.hpp"

#include <memory>

namespace bosco {

// The terminal console when stdin and stdout are both terminals, the pipe
// console otherwise.
std::unique_ptr<Console> openConsole();

} // namespace bosco
