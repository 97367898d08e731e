#include "platform/windows/WindowsConsole.hpp"

#include "platform/windows/Ending.hpp"
#include "platform/windows/StandardStreams.hpp"

namespace bosco {

namespace {

// The modes the console had before the game, kept where the handler of the
// console's ending events can reach them.
HANDLE consoleInput = nullptr;
HANDLE consoleOutput = nullptr;
DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;

void restoreModes() {
    SetConsoleMode(consoleInput, savedInputMode);
    SetConsoleMode(consoleOutput, savedOutputMode);
}

void typeCtrlC() {
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = 'C';
    key.Event.KeyEvent.uChar.UnicodeChar = L'\x03';
    key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    WriteConsoleInputW(consoleInput, &key, 1, &written);
}

} // namespace

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output) : screen_(output), keys_(input) {
    consoleInput = input;
    consoleOutput = output;
    GetConsoleMode(input, &savedInputMode);
    GetConsoleMode(output, &savedOutputMode);
    ending::restoreConsoleWith(restoreModes);
    ending::interruptWith(typeCtrlC);
    // Every key reaches us as a key event, Ctrl-C included, and nothing is
    // echoed but what the line editor writes; the window's changes of size
    // come as events. Quick Edit (the mouse selecting text) stays as it was.
    const DWORD keep = savedInputMode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
    SetConsoleMode(input, keep | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
    // The terminal's sequences, and its wrap: a character on the last column
    // leaves the cursor there until the next one comes, and a line end is
    // only a line feed, to which we add the return, as a tty's ONLCR does.
    SetConsoleMode(output, savedOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                               ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN);
}

WindowsConsole::~WindowsConsole() {
    flush();
    ending::interruptWith(nullptr);
    ending::restoreConsoleWith(nullptr);
    restoreModes();
}

void WindowsConsole::write(std::string_view bytes) {
    for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
        output_.append(bytes.substr(0, end));
        output_.append("\r\n");
        bytes.remove_prefix(end + 1);
    }
    output_.append(bytes);
}

void WindowsConsole::flush() {
    // When the console is gone, what was not written cannot be.
    writeAll(screen_, output_);
    output_.clear();
}

int WindowsConsole::screenWidth() const {
    // Asked anew each time, as the terminal edition does: the text wraps at
    // the width of the console's buffer, which follows the window's.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen_, &info) || info.dwSize.X <= 0) {
        return WIDTH;
    }
    return info.dwSize.X;
}

void WindowsConsole::clearScreen() {
    if (!windowChecked_) {
        windowChecked_ = true;
        askForWideWindow();
    }
    LineEditor::clearScreen();
}

} // namespace bosco
