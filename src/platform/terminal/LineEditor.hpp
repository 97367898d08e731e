#pragma once

#include "console/Console.hpp"
#include "platform/terminal/KeySource.hpp"

#include <optional>
#include <string>

namespace bosco {

// The line editor of a keyboard and a screen that understands the common
// cursor sequences: keys come from a key source and the echo goes through the
// shared column rule. The cursor is only ever moved relative to where it
// stands, never to a screen row, so the editor works wherever the screen has
// scrolled to. Kept apart from any device so it can be run on scripted keys.
class LineEditor : public Console {
public:
    static constexpr std::string_view ESC = keys::ESC;
    static constexpr std::string_view CTRL_C = keys::CTRL_C;
    static constexpr std::string_view CTRL_D = keys::CTRL_D;
    // The exit status of a program ended by Ctrl-C, as a shell reports it.
    static constexpr int INTERRUPTED = 130;

    void clearScreen() override;

protected:
    // Every byte of text passes here, so the editor knows the text of the
    // line it stands on; the screen gets it through write().
    void emit(std::string_view bytes) final;
    // Bytes for the screen: text and line ends, and the moves below where
    // the screen takes them as terminal sequences.
    virtual void write(std::string_view bytes) = 0;
    // The editor's cursor moves and erases. By default the common terminal
    // sequences, written with the text; a screen that has none carries them
    // out its own way.
    // The whole screen blank, the cursor at its top left.
    virtual void clearWholeScreen() { write("\x1b[2J\x1b[H"); }
    // `rows` rows up, in the same column.
    virtual void moveUp(int rows) { write("\x1b[" + std::to_string(rows) + "A"); }
    // To the first column of the cursor's row.
    virtual void toRowStart() { write("\r"); }
    // Blank from the cursor to the end of its row.
    virtual void eraseRowRest() { write("\x1b[K"); }
    // Blank from the cursor to the end of the screen.
    virtual void eraseBelow() { write("\x1b[J"); }
    // The screen's real width in columns. The text still breaks after the
    // 80th; a narrower screen wraps it again, and the editor, which erases
    // by moving the cursor, has to know where.
    virtual int screenWidth() const { return WIDTH; }
    // Before the first clear, at the start of the program: makes sure the
    // window is wide enough for the game, or that the player does not mind.
    void askForWideWindow();
    // Waits until a key can be read (true) or the window has changed its
    // size (false).
    virtual bool awaitKeyOrResize() { return true; }
    // The screen has been someone else's meanwhile (the program was stopped
    // and resumed): the line the program stood on, with the entry typed so
    // far, is shown again from the start of the cursor's line.
    void showAgain();

    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;
    void wait(int shortPauses) override;

    // Where the keys come from.
    virtual KeySource& keySource() = 0;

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

    // The text written since the last line end.
    std::string line_;
    Entry entry_;
};

} // namespace bosco
