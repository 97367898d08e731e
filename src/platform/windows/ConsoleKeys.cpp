/*
 * Turns the console's input records into key strings and queues them for whoever asks for the next
 * key. Records are read in batches into a queue that outlives the call, so one read can serve
 * several requests. The decoder keeps state too, as a character may be spread over two events.
 * Once a read fails the input counts as ended for good, though keys already queued are still
 * handed out.
 */
#include "platform/windows/ConsoleKeys.hpp"

#include "platform/windows/FineTimer.hpp"
#include "platform/windows/WideText.hpp"

#include <algorithm>
#include <iterator>

namespace bosco {

namespace {

struct NamedKey {
    WORD virtualKey;
    std::string_view sequence;
};

// What xterm sends for the keys that type no character. Some consoles give
// Esc no character either.
constexpr NamedKey NAMED_KEYS[] = {
    {VK_ESCAPE, "\x1b"},    {VK_UP, "\x1b[A"},     {VK_DOWN, "\x1b[B"},  {VK_RIGHT, "\x1b[C"},
    {VK_LEFT, "\x1b[D"},    {VK_HOME, "\x1b[H"},   {VK_END, "\x1b[F"},   {VK_INSERT, "\x1b[2~"},
    {VK_DELETE, "\x1b[3~"}, {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"}, {VK_F1, "\x1bOP"},
    {VK_F2, "\x1bOQ"},      {VK_F3, "\x1bOR"},     {VK_F4, "\x1bOS"},    {VK_F5, "\x1b[15~"},
    {VK_F6, "\x1b[17~"},    {VK_F7, "\x1b[18~"},   {VK_F8, "\x1b[19~"},  {VK_F9, "\x1b[20~"},
    {VK_F10, "\x1b[21~"},   {VK_F11, "\x1b[23~"},  {VK_F12, "\x1b[24~"},
};

constexpr wchar_t CTRL_Z = L'\x1a';

// A key of the numeric keypad pressed with the left Alt alone held: a digit
// of an Alt code, whose character comes as Alt is let go. With NumLock off
// the keypad's keys come as the moves printed on them, but without the flag
// of the separate arrows and editing keys: typed as themselves, 4 would
// erase a letter as Left does.
bool isAltCodeDigit(const KEY_EVENT_RECORD& event) {
    constexpr DWORD CTRL = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
    if ((event.dwControlKeyState & LEFT_ALT_PRESSED) == 0 ||
        (event.dwControlKeyState & CTRL) != 0) {
        return false;
    }
    const WORD key = event.wVirtualKeyCode;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        return true;
    }
    constexpr WORD KEYPAD_MOVES[] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                     VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    return (event.dwControlKeyState & ENHANCED_KEY) == 0 &&
           std::find(std::begin(KEYPAD_MOVES), std::end(KEYPAD_MOVES), key) !=
               std::end(KEYPAD_MOVES);
}

bool isHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<std::string> KeyEventDecoder::keyOf(const KEY_EVENT_RECORD& event) {
    const wchar_t unit = event.uChar.UnicodeChar;
    // An Alt+number composition gives its character as Alt is let go.
    const bool composed = !event.bKeyDown && event.wVirtualKeyCode == VK_MENU && unit != 0;
    // With the left Alt held and 6, 5 typed on the keypad, both digit presses are dropped here,
    // and the release of Alt, which carries "A", goes on as an ordinary character.
    if ((!event.bKeyDown && !composed) || (event.bKeyDown && isAltCodeDigit(event))) {
        return std::nullopt;
    }
    // Shift or Ctrl alone ends here with no key. A half character that is waiting stays, so a
    // modifier's event between the two halves does no harm.
    if (unit == 0) {
        const auto named =
            std::find_if(std::begin(NAMED_KEYS), std::end(NAMED_KEYS),
                         [&](const auto& key) { return key.virtualKey == event.wVirtualKeyCode; });
        if (named == std::end(NAMED_KEYS)) {
            return std::nullopt;
        }
        return std::string(named->sequence);
    }
    // U+1F600 comes as 0xD83D, kept here, then 0xDE00, which completes it: four bytes of UTF-8 in
    // one key. A second high half replaces the first.
    if (isHighSurrogate(unit)) {
        highSurrogate_ = unit;
        return std::nullopt;
    }
    if (isLowSurrogate(unit)) {
        if (highSurrogate_ == 0) {
            return std::nullopt;
        }
        const wchar_t pair[] = {highSurrogate_, unit};
        highSurrogate_ = 0;
        return narrow(std::wstring_view(pair, 2));
    }
    // A half whose partner never came is forgotten, or a later low half would be joined to it.
    highSurrogate_ = 0;
    if (unit == CTRL_Z) {
        return std::string(keys::CTRL_D);
    }
    return narrow(std::wstring_view(&unit, 1));
}

std::deque<std::string> KeyEventDecoder::keysOf(const KEY_EVENT_RECORD& event) {
    std::deque<std::string> keys;
    if (const auto key = keyOf(event)) {
        // A count of 0 still gives the key once; a count of 3 gives it three times.
        keys.assign(std::max<WORD>(event.wRepeatCount, 1), *key);
    }
    return keys;
}

ConsoleKeys::Read ConsoleKeys::readEvents(bool wait) {
    if (ended_) {
        return Read::END;
    }
    DWORD waiting = 0;
    // ReadConsoleInputW blocks until there is an event, so a caller that must not wait asks for
    // the count first.
    if (!wait && (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0)) {
        return Read::NOTHING;
    }
    INPUT_RECORD events[32];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, events, static_cast<DWORD>(std::size(events)), &got) ||
        got == 0) {
        // The console is gone: the end of input, as a hung-up terminal.
        ended_ = true;
        return Read::END;
    }
    Read read = Read::NOTHING;
    for (DWORD i = 0; i < got; ++i) {
        if (events[i].EventType == KEY_EVENT) {
            auto keys = decoder_.keysOf(events[i].Event.KeyEvent);
            if (!keys.empty()) {
                pending_.insert(pending_.end(), keys.begin(), keys.end());
                // A resize outweighs the keys of its batch, whichever came first; those keys are
                // in the queue all the same.
                read = read == Read::RESIZE ? read : Read::KEYS;
            }
        } else if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            read = Read::RESIZE;
        }
    }
    return read;
}

std::optional<std::string> ConsoleKeys::nextKey() {
    // A batch may hold no key at all, only releases or a resize, hence the loop.
    while (pending_.empty()) {
        if (readEvents(true) == Read::END) {
            return std::nullopt;
        }
    }
    auto key = std::move(pending_.front());
    pending_.pop_front();
    return key;
}

bool ConsoleKeys::awaitKeyOrResize() {
    while (pending_.empty()) {
        const auto read = readEvents(true);
        if (read == Read::END) {
            // The end counts as ready: nextKey then returns nothing without blocking.
            return true;
        }
        if (read == Read::RESIZE) {
            return false;
        }
    }
    return true;
}

bool ConsoleKeys::discardUntil(Clock::time_point deadline) {
    const FineTimer timer;
    const auto interrupted = [&] {
        const bool ctrlC =
            std::find(pending_.begin(), pending_.end(), keys::CTRL_C) != pending_.end();
        pending_.clear();
        return ctrlC;
    };
    for (;;) {
        // Looked at before the deadline, so a Ctrl-C already queued is reported even when no time
        // is left.
        if (interrupted()) {
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        // Rounded up: 0.4 ms left waits 1 ms, where 0 would spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (ended_) {
            // No more events are read after the end, so the rest of the pause is slept through.
            Sleep(static_cast<DWORD>(left.count()));
            continue;
        }
        if (WaitForSingleObject(input_, static_cast<DWORD>(left.count())) == WAIT_OBJECT_0) {
            readEvents(false);
        }
    }
}

} // namespace bosco
