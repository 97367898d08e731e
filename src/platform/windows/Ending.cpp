#include "platform/windows/Ending.hpp"

#include <atomic>

#include <windows.h>

namespace bosco::ending {

namespace {

std::atomic<void (*)()> restoreConsole{nullptr};
std::atomic<void (*)()> interruptGame{nullptr};
std::atomic<const wchar_t*> temporaryFile{nullptr};

} // namespace

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (const auto interrupt = interruptGame.load(); interrupt && event == CTRL_C_EVENT) {
        interrupt();
        return TRUE;
    }
    if (const auto restore = restoreConsole.load()) {
        restore();
    }
    // The file is open to be written; the system removes it once the
    // program's handles are closed, at its end.
    if (const auto path = temporaryFile.load()) {
        DeleteFileW(path);
    }
    // The system's own handling follows: the program ends.
    return FALSE;
}

void watch() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void restoreConsoleWith(void (*restore)()) {
    restoreConsole = restore;
}

void interruptWith(void (*interrupt)()) {
    interruptGame = interrupt;
}

void removeOnEnd(const wchar_t* path) {
    temporaryFile = path;
}

} // namespace bosco::ending
