#include "platform/posix/TerminalConsole.hpp"

#include "platform/posix/Descriptors.hpp"
#include "platform/posix/TerminalDevice.hpp"

#include <exception>

#include <unistd.h>

namespace bosco {

TerminalConsole::TerminalConsole()
    : KeyboardConsole(std::make_unique<DescriptorSource>(STDIN_FILENO, terminal::open(),
                                                         [this] { return attendToSignals(); })) {
    keyboard_ = &static_cast<DescriptorSource&>(source());
    terminal::enterRawMode();
}

TerminalConsole::~TerminalConsole() {
    try {
        flush();
    } catch (const std::exception&) {
        // Said already, or said by whoever ends the program now.
    }
    terminal::close();
}

void TerminalConsole::flush() {
    try {
        writeOut(output_);
    } catch (...) {
        // Not tried again on the way out.
        output_.clear();
        throw;
    }
    output_.clear();
}

ByteSource::Clock::duration TerminalConsole::attendToSignals() {
    ByteSource::Clock::duration stopped{};
    bool resumed = false;
    for (auto notes = terminal::takeNotes(); notes.any(); notes = terminal::takeNotes()) {
        if (notes.stop) {
            flush();
            stopped += terminal::stopProgram();
            // Back in raw mode even when the system refused to stop us.
            terminal::enterRawMode();
        }
        if (notes.resumed) {
            resumed = true;
            terminal::enterRawMode();
        }
    }
    if (resumed) {
        showAgain();
    }
    return stopped;
}

int TerminalConsole::screenWidth() const {
    // Asked anew each time rather than kept from the last SIGWINCH: the
    // screen has rewrapped by the time the signal comes, and a key pressed
    // meanwhile must be erased at the new width already.
    const int width = terminal::windowWidth();
    return width > 0 ? width : WIDTH;
}

void TerminalConsole::clearScreen() {
    if (!windowChecked_) {
        windowChecked_ = true;
        askForWideWindow();
    }
    KeyboardConsole::clearScreen();
}

bool TerminalConsole::awaitKeyOrResize() {
    return keyboard_->waitForByte();
}

} // namespace bosco
