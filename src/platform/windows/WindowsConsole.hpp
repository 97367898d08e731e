#pragma once

#include "platform/terminal/LineEditor.hpp"
#include "platform/windows/ConsoleKeys.hpp"

#include <functional>

#include <windows.h>

namespace bosco {

// stdin and stdout are a console: its key events in, our own echo and line
// editing, text out as UTF-16 with the console's terminal sequences on, or
// where it has none, the editor's moves and erases made by the console's
// calls. The console gets its own modes back on every way out: the end of
// the program, Ctrl-C, Ctrl-Break, the window closed.
class WindowsConsole : public LineEditor {
public:
    WindowsConsole(HANDLE input, HANDLE output);
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // The first clear, at the start of the program, first makes sure the
    // window is wide enough for the game, or that the player does not mind.
    void clearScreen() override;

protected:
    void write(std::string_view bytes) override;
    void flush() override;
    int screenWidth() const override;
    bool awaitKeyOrResize() override { return keys_.awaitKeyOrResize(); }
    KeySource& keySource() override { return keys_; }

    void clearWholeScreen() override;
    void moveUp(int rows) override;
    void toRowStart() override;
    void eraseRowRest() override;
    void eraseBelow() override;

    // Hands the console what was written since the last flush, its line
    // ends already CR LF: a seam for the tests, which keep it instead.
    virtual void show(std::string_view text);

    // Whether the console carries out the terminal sequences.
    bool sequences_ = true;

private:
    // Without the terminal sequences: text written a row at a time, a row
    // filled to its last column leaving the cursor there until the next
    // character comes, as a terminal does (the console itself would move it
    // to the next row at once, and a line end then leave a blank row).
    void showByCalls(std::wstring_view text);
    void showOnRow(std::wstring_view text);
    // Carries out one of the editor's moves by the console's calls, once what
    // was written before it is shown: false where the console has the
    // terminal sequences, which the editor's own sequences are then.
    bool byCalls(const std::function<void(const CONSOLE_SCREEN_BUFFER_INFO&)>& move);
    // The blanks from `from` on, `cells` of them, with the text's colours.
    void blank(COORD from, DWORD cells);
    bool screenInfo(CONSOLE_SCREEN_BUFFER_INFO& info) const;

    HANDLE screen_;
    ConsoleKeys keys_;
    bool windowChecked_ = false;
    bool wrapPending_ = false;
};

} // namespace bosco
