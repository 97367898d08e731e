#include "platform/windows/WindowsConsole.hpp"

#include "platform/windows/Ending.hpp"
#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/WindowsHost.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace bosco {

namespace {

// The modes the console had before the game, kept where the handler of the
// console's ending events can reach them.
HANDLE consoleInput = nullptr;
HANDLE consoleOutput = nullptr;
DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
// The title of the window of the prompt the game was started from, given
// back as the modes are; empty in a window of the game's own, which keeps
// the game's name until it closes.
wchar_t savedTitle[1024];

constexpr wchar_t TITLE[] = L"Fuga dal bosco";

void restoreModes() {
    SetConsoleMode(consoleInput, savedInputMode);
    SetConsoleMode(consoleOutput, savedOutputMode);
    if (savedTitle[0] != L'\0') {
        SetConsoleTitleW(savedTitle);
    }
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

// Whether the console carries out the terminal sequences it is sent, told by
// one that changes nothing where it does (an erase to the end of the line)
// and is taken back where it was written as text instead.
bool carriesOutSequences(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    CONSOLE_SCREEN_BUFFER_INFO after{};
    DWORD written = 0;
    if (!GetConsoleScreenBufferInfo(output, &before) ||
        !WriteConsoleW(output, L"\x1b[K", 3, &written, nullptr) ||
        !GetConsoleScreenBufferInfo(output, &after)) {
        return false;
    }
    const auto cell = [&](COORD at) { return at.Y * before.dwSize.X + at.X; };
    const int shown = cell(after.dwCursorPosition) - cell(before.dwCursorPosition);
    if (shown == 0) {
        return true;
    }
    SetConsoleCursorPosition(output, before.dwCursorPosition);
    FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(std::max(shown, 0)),
                                before.dwCursorPosition, &written);
    return false;
}

} // namespace

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output) : screen_(output), keys_(input) {
    consoleInput = input;
    consoleOutput = output;
    GetConsoleMode(input, &savedInputMode);
    GetConsoleMode(output, &savedOutputMode);
    if (aloneOnConsole() || GetConsoleTitleW(savedTitle, std::size(savedTitle)) == 0) {
        savedTitle[0] = L'\0';
    }
    SetConsoleTitleW(TITLE);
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
    // A console older than Windows 10 has neither; the few sequences of the
    // line editor are then done with the console's own calls.
    const DWORD plain = savedOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    if (!SetConsoleMode(output,
                        plain | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN)) {
        SetConsoleMode(output, plain);
    }
    sequences_ = carriesOutSequences(output);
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
    if (sequences_) {
        writeAll(screen_, output_);
    } else {
        writeCarryingOut(output_);
    }
    output_.clear();
}

void WindowsConsole::writeCarryingOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto escape = bytes.find('\x1b');
        writeAll(screen_, bytes.substr(0, escape));
        if (escape == std::string_view::npos) {
            return;
        }
        bytes.remove_prefix(escape);
        std::size_t end = 2;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') {
            ++end;
        }
        if (bytes.size() < 3 || bytes[1] != '[' || end == bytes.size()) {
            // Nothing the editor sends: dropped rather than shown.
            bytes.remove_prefix(1);
            continue;
        }
        const auto digits = bytes.substr(2, end - 2);
        carryOut(bytes[end], digits.empty() ? 0 : std::stoi(std::string(digits)));
        bytes.remove_prefix(end + 1);
    }
}

void WindowsConsole::carryOut(char command, int count) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen_, &info)) {
        return;
    }
    const SHORT width = info.dwSize.X;
    COORD from = info.dwCursorPosition;
    DWORD cells = 0;
    switch (command) {
    case 'A': // up, the column kept
        from.Y = static_cast<SHORT>(std::max(0, from.Y - std::max(count, 1)));
        SetConsoleCursorPosition(screen_, from);
        return;
    case 'H': // to the top left of the window
        SetConsoleCursorPosition(screen_, COORD{0, info.srWindow.Top});
        return;
    case 'K': // the rest of the line
        cells = static_cast<DWORD>(width - from.X);
        break;
    case 'J': // the rest of the window, or all of it
        if (count == 2) {
            from = COORD{0, info.srWindow.Top};
        }
        cells = static_cast<DWORD>((info.srWindow.Bottom - from.Y + 1) * width - from.X);
        break;
    default:
        return;
    }
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L' ', cells, from, &done);
    FillConsoleOutputAttribute(screen_, info.wAttributes, cells, from, &done);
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
