#pragma once

#include "console/ProgramFlow.hpp"
#include "console/Utf8.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace bosco {

// The console every part of the game writes to and reads from. The 80-column
// line rule, the echo of typed text and the first-field rule live here once;
// the terminal, the pipe and the scripted console only move bytes and time.
class Console {
public:
    static constexpr int WIDTH = 80;
    static constexpr std::size_t MAX_ENTRY = 255;
    // The key a bare line end or the Enter key reads as.
    static constexpr std::string_view ENTER_KEY = "\r";
    // The pause of the story's scenes is counted in units of 20 short pauses
    // of 46.875 ms each (0.9375 s); a console waits short pauses.
    static constexpr std::chrono::microseconds SHORT_PAUSE{46875};
    static constexpr int PAUSE_STEPS_PER_UNIT = 20;

    virtual ~Console() = default;

    // A text that does not fit the rest of the line but fits a whole line
    // starts a new line first; a longer one is written from the cursor and
    // broken after the 80th column.
    void printText(std::string_view text);
    // A blank (or "-"), the digits and one trailing blank, under the same rule.
    void printNumber(long value);
    void newLine();

    // What a wait for the player is for. Every console reads them alike but
    // the page, which offers a command line, a key prompt or the two answers.
    enum class Awaited { LINE, YES_NO, KEY };

    // Shows the prompt and "? ", reads one entry and returns its first field;
    // `awaited` tells a yes/no answer from any other line. At the end of
    // input the program ends there.
    std::string inputLine(std::string_view prompt, Awaited awaited = Awaited::LINE);
    // One key, without echo; a multi-byte key comes back whole. At the end
    // of input the program ends there.
    std::string readKey();

    // Waits `shortPauses` short pauses against one deadline taken now.
    void pause(int shortPauses);

    virtual void clearScreen() = 0;

    int column() const { return column_; }

protected:
    // Raw bytes to the screen; the column is kept by the callers above. They
    // gather in output_ until the next flush, so a screenful costs one write.
    virtual void emit(std::string_view bytes) { output_.append(bytes); }
    // A line end of the 80-column rule's own, where a text reached the right
    // edge or would have crossed it, unlike the game's own from newLine. A
    // screen that reflows the text may join those lines again.
    virtual void emitWrap() { emit("\n"); }
    // Hands the gathered output to the screen: before every wait for a key, a
    // line or a pause, and at the end.
    virtual void flush() {}
    // Reads one entry and echoes it (through echo() or its own editing);
    // the line end after it is written by inputLine. nullopt: end of input.
    virtual std::optional<std::string> readEntry() = 0;
    virtual std::optional<std::string> readKeyPress() = 0;
    // Waits `shortPauses` (at least one) short pauses.
    virtual void wait(int shortPauses) = 0;

    // Writes typed or printed text from the cursor, breaking the line after
    // the 80th column; each stretch that fits its line goes out in one piece.
    void writeWrapped(std::string_view text);
    void wrapLine();

    int column_ = 0;
    std::string output_;
    // What the read under way is for.
    Awaited awaited_ = Awaited::LINE;
    // Set by a read where the screen has ended the line itself, as a
    // terminal's echo of the Enter key does, leaving the column at 0: a line
    // end asked for before anything else is written is there already.
    bool lineEnded_ = false;

private:
    // Ends the line, hands the output over and ends the program.
    [[noreturn]] void endOfInput();
};

// Leading blanks and tabs skipped, cut before the first comma, trailing
// blanks kept; a field that begins with a double quote runs to the next one.
std::string firstField(std::string_view line);

} // namespace bosco
