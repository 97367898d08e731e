#include "platform/windows/WindowsHost.hpp"

#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/SystemErrors.hpp"
#include "platform/windows/WideText.hpp"

#include <cerrno>

namespace bosco {

namespace {

std::string playInFolder(const std::string& directory) {
    if (const auto why = deviceNameReason(directory); !why.empty()) {
        return why;
    }
    if (!SetCurrentDirectoryW(widen(directory).c_str())) {
        return reasonForError(GetLastError());
    }
    return "";
}

// A handle of the console itself, whatever the standard streams are.
HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// A key pressed, not one let go, nor Shift, Ctrl or Alt alone, which the
// player may still hold from the last line typed.
bool isKeyPress(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
        return false;
    }
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_LWIN:
    case VK_RWIN:
        return false;
    default:
        return true;
    }
}

} // namespace

std::vector<std::string> windowsArguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument = argv[i];
        arguments.push_back(argument == L"/?" ? "--help" : narrow(argument));
    }
    return arguments;
}

std::string deviceNameReason(const std::string& directory) {
    // The system's own rule, which differs between its versions: a device's
    // name comes back from GetFullPathNameW in the device namespace, \\.\NUL.
    const auto wide = widen(directory);
    if (wide.starts_with(L"\\\\")) {
        return "";
    }
    wchar_t full[16];
    const DWORD length = GetFullPathNameW(wide.c_str(), 16, full, nullptr);
    if (length == 0 || length >= 16 || std::wstring_view(full, length).substr(0, 4) != L"\\\\.\\") {
        return "";
    }
    return "è il nome di un dispositivo, non di una cartella";
}

std::string WindowsHost::playIn(const std::string& directory) {
    return playInFolder(directory);
}

// %APPDATA%\bosco, made when it is missing. The folder of the player's
// roaming data is the player's alone, and so is what is made in it.
std::string WindowsHost::playInDataDirectory() {
    // Of any length: the size asked first, then the text.
    std::wstring appData(GetEnvironmentVariableW(L"APPDATA", nullptr, 0), L'\0');
    const DWORD length = appData.empty()
                             ? 0
                             : GetEnvironmentVariableW(L"APPDATA", appData.data(),
                                                       static_cast<DWORD>(appData.size()));
    if (length == 0 || length >= appData.size()) {
        return "non so dove tenere i dati del gioco: APPDATA non indica una cartella";
    }
    appData.resize(length);
    const std::wstring directory = appData + L"\\bosco";
    std::string why;
    if (!CreateDirectoryW(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        why = reasonForError(GetLastError());
    } else {
        why = playInFolder(narrow(directory));
    }
    if (why.empty()) {
        return "";
    }
    return "non posso usare la cartella dei dati " + shown(narrow(directory)) + ": " + why;
}

bool WindowsHost::print(std::string_view text) {
    if (writeAll(GetStdHandle(STD_OUTPUT_HANDLE), text)) {
        return true;
    }
    errno = errnoFor(GetLastError());
    return false;
}

void WindowsHost::report(std::string_view line) {
    std::string text(line);
    text += '\n';
    writeAll(GetStdHandle(STD_ERROR_HANDLE), text);
}

bool aloneOnConsole() {
    DWORD processes[2];
    return isConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
           isConsole(GetStdHandle(STD_OUTPUT_HANDLE)) && GetConsoleProcessList(processes, 2) == 1;
}

void holdWindowUntilAKey() {
    if (!aloneOnConsole()) {
        return;
    }
    const HANDLE input = openConsole(L"CONIN$");
    const HANDLE output = openConsole(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD mode = 0;
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
        GetConsoleScreenBufferInfo(output, &info) && GetConsoleMode(input, &mode)) {
        // After a blank line, the game's last line ended first where it
        // was left open (as after a Ctrl-C at the prompt).
        std::string line = info.dwCursorPosition.X == 0 ? "\r\n" : "\r\n\r\n";
        line += CLOSING_LINE;
        writeAll(output, line);
        // Every key as an event, Ctrl-C too: the window closes either way.
        SetConsoleMode(input, ENABLE_EXTENDED_FLAGS | (mode & ENABLE_QUICK_EDIT_MODE));
        FlushConsoleInputBuffer(input);
        INPUT_RECORD record{};
        DWORD got = 0;
        while (ReadConsoleInputW(input, &record, 1, &got) && got == 1 && !isKeyPress(record)) {
        }
        SetConsoleMode(input, mode);
        writeAll(output, "\r\n");
    }
    if (input != INVALID_HANDLE_VALUE) {
        CloseHandle(input);
    }
    if (output != INVALID_HANDLE_VALUE) {
        CloseHandle(output);
    }
}

} // namespace bosco
