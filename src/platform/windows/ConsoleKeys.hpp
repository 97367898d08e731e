#pragma once

#include "platform/terminal/KeySource.hpp"

#include <deque>
#include <optional>
#include <string>

#include <windows.h>

namespace bosco {

// Turns the console's key events into the line editor's keys: a character
// typed (a pair of UTF-16 halves, an Alt+number composition) as its UTF-8
// bytes, an arrow or a function key as the sequence a terminal sends for it,
// Ctrl-Z as the end of input that Ctrl-D is elsewhere. A key held down is
// repeated as the console counts it.
class KeyEventDecoder {
public:
    // The keys of one event, in their order; none for a key released, a
    // modifier alone or a key the editor has no use for.
    std::deque<std::string> keysOf(const KEY_EVENT_RECORD& event);

private:
    std::optional<std::string> keyOf(const KEY_EVENT_RECORD& event);
    // The first half of a character beyond U+FFFF, until its second comes.
    wchar_t highSurrogate_ = 0;
};

// The keys of the console's input. A change of the window's size is noted
// rather than read as a key.
class ConsoleKeys final : public KeySource {
public:
    explicit ConsoleKeys(HANDLE input) : input_(input) {}

    std::optional<std::string> nextKey() override;
    bool discardUntil(Clock::time_point deadline) override;

    // True once a key can be read without waiting (or the input has ended);
    // false after the window changed its size.
    bool awaitKeyOrResize();

private:
    enum class Read { KEYS, RESIZE, NOTHING, END };
    // Reads what events wait (at least one when `wait`), decoding their keys.
    Read readEvents(bool wait);

    HANDLE input_;
    KeyEventDecoder decoder_;
    std::deque<std::string> pending_;
    bool ended_ = false;
};

} // namespace bosco
