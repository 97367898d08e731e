#pragma once

#include <string_view>

namespace bosco {

// The world text built into the program, read anew at every program start.
extern const std::string_view worldDataText;

} // namespace bosco
