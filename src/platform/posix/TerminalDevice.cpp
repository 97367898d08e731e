#include "platform/posix/TerminalDevice.hpp"

#include "platform/posix/EndingSignals.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace bosco {

namespace terminal {

namespace {

// The terminal's own settings, kept where a signal handler can reach them.
struct termios savedSettings;
// Between open() and close(): the settings are had and the handlers in place.
bool opened = false;
volatile std::sig_atomic_t rawMode = 0;

// The ends of the pipe on which the handlers leave their notes.
int notesRead = -1;
volatile std::sig_atomic_t notesWrite = -1;

// The signals that end the program give the terminal its settings back
// first, for as long as it is open.
std::optional<ending::Watch> endingWatch;

constexpr int NOTED_SIGNALS[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previousNoted[std::size(NOTED_SIGNALS)];
bool noted[std::size(NOTED_SIGNALS)] = {};

constexpr char STOP_NOTE = 'z';
constexpr char RESUME_NOTE = 'c';
constexpr char RESIZE_NOTE = 'w';

void restore(int when) {
    if (rawMode) {
        tcsetattr(STDIN_FILENO, when, &savedSettings);
        rawMode = 0;
    }
}

void restoreAtOnce() {
    restore(TCSANOW);
}

extern "C" void leaveNote(int signal) {
    const int savedErrno = errno;
    const char note = signal == SIGTSTP ? STOP_NOTE : signal == SIGCONT ? RESUME_NOTE : RESIZE_NOTE;
    // A full pipe already holds a note of each kind worth having.
    [[maybe_unused]] const auto written = ::write(notesWrite, &note, 1);
    errno = savedErrno;
}

bool openNotesPipe() {
    int ends[2];
    if (pipe(ends) != 0) {
        return false;
    }
    for (const int end : ends) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    notesRead = ends[0];
    notesWrite = ends[1];
    return true;
}

void installNoted() {
    struct sigaction action {};
    action.sa_handler = leaveNote;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // As for the ending signals, one ignored at the start stays ignored: a
    // program started with the suspend signal ignored (by a shell without
    // job control) must not stop, for it could not be woken.
    for (std::size_t i = 0; i < std::size(NOTED_SIGNALS); ++i) {
        noted[i] = ending::catchUnlessIgnored(NOTED_SIGNALS[i], action, previousNoted[i]);
    }
}

} // namespace

int open() {
    if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
        return -1;
    }
    endingWatch.emplace();
    ending::restoreTerminalWith(restoreAtOnce);
    opened = true;
    if (openNotesPipe()) {
        installNoted();
    }
    return notesRead;
}

void close() {
    if (!opened) {
        return;
    }
    opened = false;
    restore(TCSADRAIN);
    ending::restoreTerminalWith(nullptr);
    endingWatch.reset();
    for (std::size_t i = 0; i < std::size(NOTED_SIGNALS); ++i) {
        if (noted[i]) {
            sigaction(NOTED_SIGNALS[i], &previousNoted[i], nullptr);
            noted[i] = false;
        }
    }
    if (notesRead >= 0) {
        ::close(notesRead);
        ::close(notesWrite);
        notesRead = -1;
        notesWrite = -1;
    }
}

void enterRawMode() {
    if (!opened) {
        return;
    }
    struct termios raw = savedSettings;
    // Every key reaches us as typed, Ctrl-C and Ctrl-D included, and nothing
    // is echoed but what the line editor writes; output keeps its CR LF.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // The signal keys stay on for the suspend key alone, so it stops the
    // program as it stops any other; keys typed ahead survive it.
    raw.c_lflag |= NOFLSH;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
#ifdef VSTATUS
    raw.c_cc[VSTATUS] = _POSIX_VDISABLE;
#endif
    raw.c_oflag |= OPOST | ONLCR;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawMode = 1;
    // A program resumed in the background is stopped here until it is
    // brought to the foreground; the call then goes on.
    while (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        if (errno != EINTR) {
            rawMode = 0;
            return;
        }
    }
}

SignalNotes takeNotes() {
    SignalNotes notes;
    if (notesRead < 0) {
        return notes;
    }
    char bytes[32];
    ssize_t count;
    while ((count = ::read(notesRead, bytes, sizeof bytes)) > 0 || (count < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < count; ++i) {
            notes.stop = notes.stop || bytes[i] == STOP_NOTE;
            notes.resumed = notes.resumed || bytes[i] == RESUME_NOTE;
            notes.resized = notes.resized || bytes[i] == RESIZE_NOTE;
        }
    }
    return notes;
}

std::chrono::steady_clock::duration stopProgram() {
    restore(TCSADRAIN);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &standard, &ours);
    const auto start = std::chrono::steady_clock::now();
    // Stops here until SIGCONT; in an orphaned process group, where nobody
    // could wake it, the system lets it go on at once.
    raise(SIGTSTP);
    const auto stopped = std::chrono::steady_clock::now() - start;
    sigaction(SIGTSTP, &ours, nullptr);
    return stopped;
}

int windowWidth() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

} // namespace terminal

DescriptorSource::Wake DescriptorSource::await(std::optional<Clock::time_point>& deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        pollfd requests[] = {{fd_, POLLIN, 0}, {notesFd_, POLLIN, 0}};
        const int ready = poll(requests, std::size(requests), timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return Wake::TIMEOUT;
        }
        if (ready > 0 && (requests[1].revents & POLLIN) != 0) {
            const auto stopped = attend_();
            stopped_ += stopped;
            if (deadline) {
                *deadline += stopped;
            }
            return Wake::NOTES;
        }
        // Input, a hang-up or an error: the read that follows tells which.
        return Wake::INPUT;
    }
}

int DescriptorSource::nextByte(std::optional<Clock::time_point> deadline) {
    for (;;) {
        if (next_ < filled_) {
            return buffer_[next_++];
        }
        if (ended_) {
            return END;
        }
        const auto wake = await(deadline);
        if (wake == Wake::TIMEOUT) {
            return TIMEOUT;
        }
        if (wake == Wake::NOTES) {
            continue;
        }
        const ssize_t count = read(fd_, buffer_, sizeof buffer_);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            // A hung-up or closed terminal is the end of input like Ctrl-D.
            ended_ = true;
            return END;
        }
        filled_ = static_cast<std::size_t>(count);
        next_ = 0;
    }
}

bool DescriptorSource::waitForByte() {
    if (next_ < filled_ || ended_) {
        return true;
    }
    std::optional<Clock::time_point> noDeadline;
    return await(noDeadline) == Wake::INPUT;
}

} // namespace bosco
