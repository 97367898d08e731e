#pragma once

#include <string>
#include <string_view>

// The system's calls take text as UTF-16; the game keeps it as UTF-8. A byte
// that begins no character becomes U+FFFD on the way.
namespace bosco {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

} // namespace bosco
