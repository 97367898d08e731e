#pragma once

#include "console/Console.hpp"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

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
    // Time the program spends stopped during the call moves the deadline on.
    virtual int nextByte(std::optional<Clock::time_point> deadline) = 0;
    // How long the program has stood stopped (suspended from the shell) so
    // far. A wait made of several reads moves its deadline on by what this
    // grows, so that time spent stopped is not taken for time waited.
    virtual Clock::duration timeStopped() const { return Clock::duration::zero(); }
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
// ever moved relative to where it stands, never to a screen row, so the
// editor works wherever the screen has scrolled to. Kept apart from the tty
// itself so it can be run on scripted bytes.
class KeyboardConsole : public Console {
public:
    static constexpr std::string_view ESC = "\x1b";
    static constexpr std::string_view TAB = "\t";
    static constexpr std::string_view CTRL_C = "\x03";
    static constexpr std::string_view CTRL_D = "\x04";
    static constexpr std::string_view ENTER_KEY = "\r";
    // The exit status of a program ended by Ctrl-C, as a shell reports it.
    static constexpr int INTERRUPTED = 130;

    explicit KeyboardConsole(std::unique_ptr<ByteSource> source)
        : source_(std::move(source)), keys_(*source_) {}

    void clearScreen() override;

protected:
    // Every byte of text passes here, so the editor knows the text of the
    // line it stands on; the screen gets it through write().
    void emit(std::string_view bytes) final;
    // Bytes for the screen: text, line ends and cursor moves.
    virtual void write(std::string_view bytes) = 0;
    // The screen's real width in columns. The text still breaks after the
    // 80th; a narrower screen wraps it again, and the editor, which erases
    // by moving the cursor, has to know where.
    virtual int screenWidth() const { return WIDTH; }
    // The screen has been someone else's meanwhile (the program was stopped
    // and resumed): the line the program stood on, with the entry typed so
    // far, is shown again from the start of the cursor's line.
    void showAgain();

    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;
    void wait(int shortPauses) override;

    ByteSource& source() { return *source_; }

private:
    // The entry being typed, with the line it started on.
    struct Entry {
        bool open = false;
        std::string text;
        std::size_t characters = 0;
        std::string lineBefore;
        int startColumn = 0;
    };

    void rewriteEntry(std::string text);
    [[noreturn]] void interrupt();

    std::unique_ptr<ByteSource> source_;
    KeyDecoder keys_;
    // The text written since the last line end.
    std::string line_;
    Entry entry_;
};

// A key that goes into a typed entry: one printable character, ASCII or any
// other UTF-8 letter or sign, but no control character of either range.
bool isPrintableKey(std::string_view key);

class DescriptorSource;

// stdin and stdout are a terminal: raw keyboard with our own echo, output
// buffered until the next read or pause. The terminal gets its own settings
// back on every way out, a signal included, and while the suspend key keeps
// the program stopped.
class TerminalConsole final : public KeyboardConsole {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // The first clear, at the start of the program, first makes sure the
    // window is wide enough for the game, or that the player does not mind.
    void clearScreen() override;

protected:
    void write(std::string_view bytes) override { output_.append(bytes); }
    void flush() override;
    int screenWidth() const override;
    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;

private:
    ByteSource::Clock::duration attendToSignals();
    void askForWideWindow();

    DescriptorSource* keyboard_ = nullptr;
    bool windowChecked_ = false;
};

} // namespace bosco
