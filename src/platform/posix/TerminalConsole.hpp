#pragma once

#include "platform/posix/KeyboardConsole.hpp"

namespace bosco {

class DescriptorSource;

// stdin and stdout are a terminal: raw keyboard with our own echo, output
// buffered until the next read or pause. The terminal gets its own settings
// back on every way out, a signal included, and while the suspend key keeps
// the program stopped.
class TerminalConsole final : public KeyboardConsole {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // The first clear, at the start of the program, first makes sure the
    // window is wide enough for the game, or that the player does not mind.
    void clearScreen() override;

protected:
    void write(std::string_view bytes) override { output_.append(bytes); }
    void flush() override;
    int screenWidth() const override;
    bool awaitKeyOrResize() override;

private:
    ByteSource::Clock::duration attendToSignals();

    DescriptorSource* keyboard_ = nullptr;
    bool windowChecked_ = false;
};

} // namespace bosco
