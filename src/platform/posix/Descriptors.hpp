#pragma once

#include <string_view>

namespace bosco {

// Writes every byte to the descriptor, going on after a signal; false when
// the descriptor takes no more.
bool writeAll(int fd, std::string_view bytes);

} // namespace bosco
