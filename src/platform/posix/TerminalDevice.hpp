#pragma once

#include "platform/posix/ByteSource.hpp"

#include <chrono>

#include <functional>

namespace bosco {

// The tty under the terminal console: its settings, the signals that concern
// it, its width. A signal handler only restores the settings or leaves a note
// on a pipe; whatever else a signal asks for is done by the reader of that
// pipe, in the program's normal flow.
namespace terminal {

// What the signals have asked for since the last look.
struct SignalNotes {
    bool stop = false;    // SIGTSTP: the suspend key, or one sent from outside
    bool resumed = false; // SIGCONT: the shell gave the terminal back
    bool resized = false; // SIGWINCH: only wakes a wait, the width is asked anew
    bool any() const { return stop || resumed || resized; }
};

// Takes the terminal's own settings and installs the signal handlers; the
// result is the descriptor that becomes readable when a note is waiting, -1
// when there is none to be had (or stdin is no terminal).
int open();
// Undoes open(): settings back, handlers back, pipe closed.
void close();

// Raw keyboard with our own echo. The suspend key keeps its meaning; Ctrl-C
// and the quit key arrive as bytes.
void enterRawMode();

SignalNotes takeNotes();
// Stops the program as the suspend key does elsewhere, with the terminal's
// own settings back meanwhile; returns how long it stood stopped.
std::chrono::steady_clock::duration stopProgram();

// The terminal's width in columns, or 0 when it does not say.
int windowWidth();

} // namespace terminal

// The keyboard of a descriptor, read through a small buffer. While it waits,
// the notes of the signals are seen to as well: `attend` takes them off the
// pipe, deals with them and says how long the program was stopped meanwhile,
// and a deadline in course moves on by that much.
class DescriptorSource : public ByteSource {
public:
    using Attend = std::function<Clock::duration()>;

    DescriptorSource(int fd, int notesFd, Attend attend)
        : fd_(fd), notesFd_(notesFd), attend_(std::move(attend)) {}

    int nextByte(std::optional<Clock::time_point> deadline) override;
    Clock::duration timeStopped() const override { return stopped_; }

    // True once a byte can be read without waiting (or the input has ended);
    // false after the notes of a signal have been seen to.
    bool waitForByte();

private:
    enum class Wake { INPUT, TIMEOUT, NOTES };
    Wake await(std::optional<Clock::time_point>& deadline);

    int fd_;
    int notesFd_;
    Attend attend_;
    Clock::duration stopped_{};
    unsigned char buffer_[64] = {};
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
};

} // namespace bosco
