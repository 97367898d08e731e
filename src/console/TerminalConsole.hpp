#pragma once

#include "console/Console.hpp"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bosco {

// Where the keyboard's bytes come from: the terminal, or a script in the tests.
class ByteSource {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int TIMEOUT = -1;
    static constexpr int END = -2;

    virtual ~ByteSource() = default;
    // The next byte (0 to 255); TIMEOUT when none came by the deadline; END
    // once the input has ended, and from then on. No deadline: wait for ever.
    virtual int nextByte(std::optional<Clock::time_point> deadline) = 0;
};

// Turns the keyboard's bytes into keys: one UTF-8 character, or one whole
// escape sequence, so an arrow or F1 is one key like a letter is.
class KeyDecoder {
public:
    // A terminal sends the bytes of one key together; an Esc followed by
    // nothing for this long was the Esc key itself.
    static constexpr std::chrono::milliseconds SEQUENCE_GAP{50};

    explicit KeyDecoder(ByteSource& source) : source_(source) {}

    // The bytes of the next key; nullopt at the end of input.
    std::optional<std::string> nextKey();
    // Throws away every byte typed until the deadline. A Ctrl-C cuts the
    // wait short and returns true, so a long pause cannot swallow it.
    bool discardUntil(ByteSource::Clock::time_point deadline);

private:
    int take(std::optional<ByteSource::Clock::time_point> deadline);
    int takeSoon() { return take(ByteSource::Clock::now() + SEQUENCE_GAP); }
    std::string decodeFrom(int first);
    void readControlSequence(std::string& key);
    void readCharacterTail(std::string& key, int lead);

    ByteSource& source_;
    // A byte read ahead that turned out to begin the next key.
    std::deque<int> pending_;
};

// The keyboard and the line editor of a terminal: keys come from a byte
// source and the echo goes through the shared column rule. The cursor is only
// ever moved within its line or one line up, never to a screen row, so the
// editor works wherever the screen has scrolled to. Kept apart from the tty
// itself so it can be run on scripted bytes.
class KeyboardConsole : public Console {
public:
    static constexpr std::string_view ESC = "\x1b";
    static constexpr std::string_view CTRL_C = "\x03";
    static constexpr std::string_view CTRL_D = "\x04";
    static constexpr std::string_view ENTER_KEY = "\r";
    // The exit status of a program ended by Ctrl-C, as a shell reports it.
    static constexpr int INTERRUPTED = 130;

    explicit KeyboardConsole(std::unique_ptr<ByteSource> source)
        : source_(std::move(source)), keys_(*source_) {}

    void clearScreen() override;

protected:
    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;
    void wait(int shortPauses) override;

private:
    struct Echoed {
        std::size_t bytes;
        int columnBefore;
    };

    void eraseLast(std::string& entry, std::vector<Echoed>& echoed);
    [[noreturn]] void interrupt();

    std::unique_ptr<ByteSource> source_;
    KeyDecoder keys_;
};

// A key that goes into a typed entry: one printable character, ASCII or any
// other UTF-8 letter or sign, but no control character of either range.
bool isPrintableKey(std::string_view key);

// stdin and stdout are a terminal: raw keyboard with our own echo, output
// buffered until the next read or pause. The terminal gets its own settings
// back on every way out, a signal included.
class TerminalConsole final : public KeyboardConsole {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

protected:
    void flush() override;
    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;
};

} // namespace bosco
