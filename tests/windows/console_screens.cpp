// Plays every case of ScreenCases.hpp on the Windows console edition, on the
// console it is started on, and keeps what each key left:
//   console_screens FOLDER
// FOLDER/sequences-CASE: what the game sends a console that carries out the
// terminal sequences, a frame a key (the console is not written to);
// FOLDER/calls-CASE: the rows of this console, made CASE's width, where the
// game carries out its moves by the console's calls, a frame a key.
#include "ScreenCases.hpp"
#include "platform/windows/WideText.hpp"
#include "platform/windows/WindowsConsole.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

namespace bosco {
namespace {

using namespace screens;

class CaseConsole final : public WindowsConsole {
public:
    CaseConsole(HANDLE input, HANDLE output, bool sequences, const ScreenCase& c)
        : WindowsConsole(input, output), keys_(keysOf(c), [this] { takeFrame(); }), handle_(output),
          width_(c.width) {
        sequences_ = sequences;
    }

    void finish() {
        flush();
        takeFrame();
    }
    const std::string& frames() const { return frames_; }

protected:
    KeySource& keySource() override { return keys_; }
    bool awaitKeyOrResize() override { return true; }
    int screenWidth() const override { return sequences_ ? width_ : WindowsConsole::screenWidth(); }
    void show(std::string_view text) override {
        if (sequences_) {
            shown_ += text;
        } else {
            WindowsConsole::show(text);
        }
    }

private:
    void takeFrame() {
        if (sequences_) {
            frames_ += shown_;
            shown_.clear();
        } else {
            CONSOLE_SCREEN_BUFFER_INFO info{};
            GetConsoleScreenBufferInfo(handle_, &info);
            for (SHORT row = 0; row < ROWS; ++row) {
                std::wstring cells(static_cast<std::size_t>(width_), L' ');
                DWORD read = 0;
                ReadConsoleOutputCharacterW(handle_, cells.data(), static_cast<DWORD>(width_),
                                            COORD{0, static_cast<SHORT>(info.srWindow.Top + row)},
                                            &read);
                cells.resize(read);
                cells.erase(cells.find_last_not_of(L' ') + 1);
                frames_ += narrow(cells);
                frames_ += '\n';
            }
        }
        frames_ += FRAME_END;
    }

    FramedKeys keys_;
    HANDLE handle_;
    int width_;
    std::string shown_;
    std::string frames_;
};

// The console `width` columns wide and ROWS high, its window the whole of
// it, blank, as a new window is: the narrow-window notice comes before the
// game's first clear.
void shapeConsole(HANDLE output, int width) {
    const SMALL_RECT least{0, 0, 0, 0};
    SetConsoleWindowInfo(output, TRUE, &least);
    SetConsoleScreenBufferSize(output, COORD{static_cast<SHORT>(width), ROWS});
    const SMALL_RECT whole{0, 0, static_cast<SHORT>(width - 1), ROWS - 1};
    SetConsoleWindowInfo(output, TRUE, &whole);
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(width * ROWS), COORD{0, 0}, &done);
    SetConsoleCursorPosition(output, COORD{0, 0});
}

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

} // namespace
} // namespace bosco

int wmain(int argc, wchar_t** argv) {
    using namespace bosco;
    if (argc != 2) {
        return 2;
    }
    const std::wstring folder = argv[1];
    const HANDLE input = openConsole(L"CONIN$");
    const HANDLE output = openConsole(L"CONOUT$");
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        return 3;
    }
    for (const auto& c : screens::screenCases()) {
        for (const bool sequences : {true, false}) {
            shapeConsole(output, c.width);
            std::string frames;
            {
                CaseConsole console(input, output, sequences, c);
                screens::playCase(console);
                frames = console.frames();
            }
            const auto name = folder + L"\\" + (sequences ? L"sequences-" : L"calls-") +
                              widen(screens::caseName(c));
            std::ofstream(name.c_str(), std::ios::binary) << frames;
        }
    }
    return 0;
}
