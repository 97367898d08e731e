#pragma once

#include "console/Console.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace bosco {

// The keys the line editor knows, as the terminal sends them: a character is
// its UTF-8 bytes, the other keys the bytes of the sequence a terminal sends
// for them. A keyboard that gives key events of its own turns them into these.
namespace keys {
inline constexpr std::string_view ENTER = Console::ENTER_KEY;
inline constexpr std::string_view LINE_FEED = "\n";
inline constexpr std::string_view ESC = "\x1b";
inline constexpr std::string_view BACKSPACE = "\b";
inline constexpr std::string_view DELETE_BACK = "\x7f";
inline constexpr std::string_view LEFT = "\x1b[D";
inline constexpr std::string_view LEFT_APPLICATION = "\x1bOD";
inline constexpr std::string_view CTRL_C = "\x03";
inline constexpr std::string_view CTRL_D = "\x04";
} // namespace keys

// Where the line editor's keys come from: a terminal's bytes decoded, a
// console's key events, or a script in the tests.
class KeySource {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~KeySource() = default;
    // The next key; nullopt at the end of input.
    virtual std::optional<std::string> nextKey() = 0;
    // Throws away every key typed until the deadline. A Ctrl-C cuts the wait
    // short and returns true, so a long pause cannot swallow it.
    virtual bool discardUntil(Clock::time_point deadline) = 0;
};

} // namespace bosco
