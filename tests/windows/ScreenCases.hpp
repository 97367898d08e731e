#pragma once

// The entries the console screens are compared over: typed up to around the
// 80th column, where the game breaks a line, and the console's own edge,
// then erased back over the break, retyped, erased whole, and answered. The
// Windows console's side records them (tests/windows/console_screens.cpp),
// the native side draws them and the Linux terminal edition's with libvterm
// (tests/windows/screen_check.cpp). Header only, for both compilers.

#include "console/Console.hpp"
#include "platform/terminal/KeySource.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bosco::screens {

inline constexpr int ROWS = 25;
inline constexpr const char* PROMPT = "Cosa devo fare ";

struct ScreenCase {
    int width;
    int typed; // how many letters the entry has before it is erased back
};

// 17 columns of prompt before the entry: 62 letters end it on the 79th
// column, 63 on the 80th, 64 past the break; 143 and 144 at the second one.
inline std::vector<ScreenCase> screenCases() {
    std::vector<ScreenCase> cases;
    for (const int width : {60, 80, 120}) {
        for (const int typed : {62, 63, 64, 143, 144}) {
            cases.push_back({width, typed});
        }
    }
    return cases;
}

inline std::string caseName(const ScreenCase& c) {
    return std::to_string(c.width) + "-" + std::to_string(c.typed);
}

// The keys of a case, in order: the key that answers the narrow-window
// notice where the window is narrow, the letters, Backspace back to the
// 55th, a "z", Esc, "nord" and Enter.
inline std::vector<std::string> keysOf(const ScreenCase& c) {
    std::vector<std::string> keys;
    if (c.width < Console::WIDTH) {
        keys.emplace_back(" ");
    }
    for (int i = 0; i < c.typed; ++i) {
        keys.emplace_back(1, static_cast<char>('a' + i % 26));
    }
    for (int i = c.typed; i > 55; --i) {
        keys.emplace_back(keys::BACKSPACE);
    }
    keys.emplace_back("z");
    keys.emplace_back(keys::ESC);
    for (const char* key : {"n", "o", "r", "d"}) {
        keys.emplace_back(key);
    }
    keys.emplace_back(keys::ENTER);
    return keys;
}

// Keys from the table; before handing each out, what the screen shows is
// taken as a frame, by `takeFrame`.
class FramedKeys final : public KeySource {
public:
    FramedKeys(std::vector<std::string> keys, std::function<void()> takeFrame)
        : keys_(std::move(keys)), takeFrame_(std::move(takeFrame)) {}
    std::optional<std::string> nextKey() override {
        takeFrame_();
        if (next_ == keys_.size()) {
            return std::nullopt;
        }
        return keys_[next_++];
    }
    bool discardUntil(Clock::time_point) override { return false; }

private:
    std::vector<std::string> keys_;
    std::function<void()> takeFrame_;
    std::size_t next_ = 0;
};

// What every case plays on a console: the screen cleared (the narrow-window
// notice first, where it is narrow), one entry at the prompt, and a line in
// answer.
template <typename SomeConsole> void playCase(SomeConsole& console) {
    console.clearScreen();
    const auto entry = console.inputLine(PROMPT);
    console.printText("- Hai scritto " + entry + ".");
    console.newLine();
    console.finish();
}

// Frames are kept one after the other, each ended by this byte, which the
// game never writes.
inline constexpr char FRAME_END = '\0';

} // namespace bosco::screens
