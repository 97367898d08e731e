#pragma once

#include <string>

namespace bosco {

// Why a call of the system failed, in Italian, for an errno value: the
// common ones in words, any other by its number.
std::string reasonFor(int error);

} // namespace bosco
