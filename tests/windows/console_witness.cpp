// Runs a program on the console it shares and writes to a file the
// console's modes before and after it, and the program's exit status:
//   console_witness REPORT PROGRAM [ARGUMENTS...]
// It lets a Ctrl-C sent to the console end the program alone. Whenever a
// file named "widen" appears in the current folder, it takes it away and
// makes the console 80 columns wide, as a player widening the window does.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void widen() {
    const HANDLE output = openConsole(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    SetConsoleScreenBufferSize(output, COORD{80, info.dwSize.Y});
    const SMALL_RECT window{0, info.srWindow.Top, 79, info.srWindow.Bottom};
    SetConsoleWindowInfo(output, TRUE, &window);
    CloseHandle(output);
}

std::wstring modes() {
    const HANDLE input = openConsole(L"CONIN$");
    const HANDLE output = openConsole(L"CONOUT$");
    DWORD in = 0;
    DWORD out = 0;
    GetConsoleMode(input, &in);
    GetConsoleMode(output, &out);
    CloseHandle(input);
    CloseHandle(output);
    return std::to_wstring(in) + L" " + std::to_wstring(out);
}

// A handler rather than the flag that ignores Ctrl-C, which the program
// would inherit.
BOOL WINAPI outlast(DWORD) {
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return 2;
    }
    SetConsoleCtrlHandler(outlast, TRUE);
    std::wstring command;
    for (int i = 2; i < argc; ++i) {
        command += std::wstring(i > 2 ? L" \"" : L"\"") + argv[i] + L"\"";
    }
    const auto before = modes();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 3;
    }
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (DeleteFileW(L"widen")) {
            widen();
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    const auto after = modes();
    FILE* report = _wfopen(argv[1], L"w");
    if (report == nullptr) {
        return 4;
    }
    fwprintf(report, L"before %ls\nafter %ls\nstatus %lu\n", before.c_str(), after.c_str(), status);
    fclose(report);
    return 0;
}
