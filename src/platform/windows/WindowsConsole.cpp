#include "platform/windows/WindowsConsole.hpp"

#include "platform/windows/Ending.hpp"
#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/WideText.hpp"
#include "platform/windows/WindowsHost.hpp"

#include <algorithm>
#include <functional>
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
    if (!output_.empty()) {
        show(output_);
    }
    output_.clear();
}

void WindowsConsole::show(std::string_view text) {
    // When the console is gone, what was not written cannot be.
    if (sequences_) {
        writeAll(screen_, text);
    } else {
        showByCalls(widen(text));
    }
}

void WindowsConsole::showByCalls(std::wstring_view text) {
    while (!text.empty()) {
        const auto control = text.find_first_of(L"\r\n");
        showOnRow(text.substr(0, control));
        if (control == std::wstring_view::npos) {
            return;
        }
        // A line end after a full row goes down one row, as on a terminal.
        DWORD written = 0;
        WriteConsoleW(screen_, &text[control], 1, &written, nullptr);
        wrapPending_ = false;
        text.remove_prefix(control + 1);
    }
}

void WindowsConsole::showOnRow(std::wstring_view text) {
    DWORD written = 0;
    while (!text.empty()) {
        if (wrapPending_) {
            WriteConsoleW(screen_, L"\r\n", 2, &written, nullptr);
            wrapPending_ = false;
        }
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!screenInfo(info)) {
            return;
        }
        const auto room =
            static_cast<std::size_t>(std::max(1, info.dwSize.X - info.dwCursorPosition.X));
        if (text.size() < room) {
            WriteConsoleW(screen_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            return;
        }
        // The row's last cell is written in place, where the cursor stays.
        WriteConsoleW(screen_, text.data(), static_cast<DWORD>(room - 1), &written, nullptr);
        const COORD last{static_cast<SHORT>(info.dwSize.X - 1), info.dwCursorPosition.Y};
        WriteConsoleOutputCharacterW(screen_, &text[room - 1], 1, last, &written);
        WriteConsoleOutputAttribute(screen_, &info.wAttributes, 1, last, &written);
        SetConsoleCursorPosition(screen_, last);
        wrapPending_ = true;
        text.remove_prefix(room);
    }
}

bool WindowsConsole::screenInfo(CONSOLE_SCREEN_BUFFER_INFO& info) const {
    return GetConsoleScreenBufferInfo(screen_, &info) && info.dwSize.X > 0;
}

void WindowsConsole::blank(COORD from, DWORD cells) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD done = 0;
    if (screenInfo(info)) {
        FillConsoleOutputCharacterW(screen_, L' ', cells, from, &done);
        FillConsoleOutputAttribute(screen_, info.wAttributes, cells, from, &done);
    }
}

bool WindowsConsole::byCalls(const std::function<void(const CONSOLE_SCREEN_BUFFER_INFO&)>& move) {
    if (sequences_) {
        return false;
    }
    flush();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screenInfo(info)) {
        move(info);
    }
    return true;
}

void WindowsConsole::clearWholeScreen() {
    if (!byCalls([&](const CONSOLE_SCREEN_BUFFER_INFO& info) {
            const COORD top{0, info.srWindow.Top};
            blank(top, static_cast<DWORD>((info.srWindow.Bottom - info.srWindow.Top + 1) *
                                          info.dwSize.X));
            SetConsoleCursorPosition(screen_, top);
            wrapPending_ = false;
        })) {
        LineEditor::clearWholeScreen();
    }
}

void WindowsConsole::moveUp(int rows) {
    if (!byCalls([&](const CONSOLE_SCREEN_BUFFER_INFO& info) {
            const COORD to{info.dwCursorPosition.X,
                           static_cast<SHORT>(std::max(0, info.dwCursorPosition.Y - rows))};
            SetConsoleCursorPosition(screen_, to);
            wrapPending_ = false;
        })) {
        LineEditor::moveUp(rows);
    }
}

void WindowsConsole::toRowStart() {
    if (!byCalls([&](const CONSOLE_SCREEN_BUFFER_INFO& info) {
            SetConsoleCursorPosition(screen_, COORD{0, info.dwCursorPosition.Y});
            wrapPending_ = false;
        })) {
        LineEditor::toRowStart();
    }
}

void WindowsConsole::eraseRowRest() {
    if (!byCalls([&](const CONSOLE_SCREEN_BUFFER_INFO& info) {
            blank(info.dwCursorPosition,
                  static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X));
        })) {
        LineEditor::eraseRowRest();
    }
}

void WindowsConsole::eraseBelow() {
    if (!byCalls([&](const CONSOLE_SCREEN_BUFFER_INFO& info) {
            const COORD from = info.dwCursorPosition;
            blank(from, static_cast<DWORD>(std::max(
                            0, (info.srWindow.Bottom - from.Y + 1) * info.dwSize.X - from.X)));
        })) {
        LineEditor::eraseBelow();
    }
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
