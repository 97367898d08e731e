#pragma once

// The helpers of the tests that drive the game through the POSIX system
// itself: pipes, pseudo-terminals.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

namespace bosco {

// Writes to a pipe whose reader may have gone already, as the reader of a
// game that has ended, without the SIGPIPE that would end the tests.
bool writeToPipe(int fd, std::string_view bytes);

// A pseudo-terminal for a game to play on, as a terminal window is.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool opened() const { return slave_ >= 0; }
    termios settings() const;
    void setSize(unsigned short rows, unsigned short columns) const;
    // In the game's own process: the terminal becomes its stdin and stdout.
    // Not its controlling terminal: the end of the process would hang it
    // up, and a hangup puts a pseudo-terminal's settings back by itself.
    bool becomeStandardStreams() const;
    // What the game has written so far, read for up to `timeout` until it
    // holds `text`; false if it does not come.
    bool waitFor(std::string_view text, std::chrono::milliseconds timeout);
    const std::string& screen() const { return screen_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
    std::string screen_;
};

// The signals that end a process by default beyond the classic list of a
// shell's trap: SIGSTKFLT, SIGPWR, SIGIO and every real-time one, named for
// the tables of cases ("Rtmin", "Rtmin1", ...). Their names stay for the
// whole test program.
struct NamedSignal {
    const char* name;
    int signal;
};
const std::vector<NamedSignal>& lessCommonEndingSignals();

} // namespace bosco
