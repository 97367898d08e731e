#pragma once

#include "platform/terminal/LineEditor.hpp"
#include "platform/windows/ConsoleKeys.hpp"

#include <windows.h>

namespace bosco {

// stdin and stdout are a console: its key events in, our own echo and line
// editing, text out as UTF-16 with the console's terminal sequences on, or
// where it has none, their few moves made by the console's calls. The
// console gets its own modes back on every way out: the end of the program,
// Ctrl-C, Ctrl-Break, the window closed.
class WindowsConsole final : public LineEditor {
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

private:
    // Without the console's terminal sequences: the text written as it is,
    // the editor's cursor moves and erases done by the console's calls.
    void writeCarryingOut(std::string_view bytes);
    void carryOut(char command, int count);

    HANDLE screen_;
    bool sequences_ = true;
    ConsoleKeys keys_;
    bool windowChecked_ = false;
};

} // namespace bosco
