#include "platform/windows/StandardStreams.hpp"

#include "platform/terminal/PipeConsole.hpp"
#include "platform/windows/SystemErrors.hpp"
#include "platform/windows/WideText.hpp"

#include <stdexcept>
#include <string>

namespace bosco {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool writeAll(HANDLE handle, std::string_view bytes) {
    if (isConsole(handle)) {
        const auto wide = widen(bytes);
        std::wstring_view rest = wide;
        while (!rest.empty()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written,
                               nullptr) ||
                written == 0) {
                return false;
            }
            rest.remove_prefix(written);
        }
        return true;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

namespace {

// The standard streams as they are: ReadFile and WriteFile move bytes
// untranslated, so a line end is LF in and LF out as on the other systems.
// Typed at a console, a line comes as UTF-16 and goes on as UTF-8.
class HandleChannel final : public PipeChannel {
public:
    std::size_t read(char* buffer, std::size_t size) override {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (isConsole(input)) {
            return readConsole(input, buffer, size);
        }
        DWORD got = 0;
        // A broken pipe or any other failure ends the input as its end does.
        if (!ReadFile(input, buffer, static_cast<DWORD>(size), &got, nullptr)) {
            return 0;
        }
        return got;
    }
    // Where stdout takes no more (a full disk, a closed pipe), the game
    // cannot be played: the error says why.
    void write(std::string_view bytes) override {
        if (!writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes)) {
            throw std::runtime_error("non posso scrivere sull'uscita: " +
                                     reasonForError(GetLastError()));
        }
    }

private:
    std::size_t readConsole(HANDLE input, char* buffer, std::size_t size) {
        while (typed_.empty()) {
            wchar_t line[1024];
            DWORD got = 0;
            if (!ReadConsoleW(input, line, static_cast<DWORD>(std::size(line)), &got, nullptr) ||
                got == 0) {
                return 0;
            }
            // Ctrl-Z at the start of a line is the console's end of input.
            if (line[0] == L'\x1a') {
                return 0;
            }
            typed_ = narrow(std::wstring_view(line, got));
        }
        const auto count = std::min(size, typed_.size());
        typed_.copy(buffer, count);
        typed_.erase(0, count);
        return count;
    }

    std::string typed_;
};

} // namespace

PipeConsole::PipeConsole() : PipeConsole(std::make_unique<HandleChannel>()) {}

} // namespace bosco
