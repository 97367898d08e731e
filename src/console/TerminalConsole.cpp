#include "console/TerminalConsole.hpp"

#include "console/FileServices.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <exception>
#include <thread>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bosco {

namespace {

constexpr int ESC_BYTE = 0x1b;

bool isContinuation(int byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

int KeyDecoder::take(std::optional<ByteSource::Clock::time_point> deadline) {
    if (!pending_.empty()) {
        const int byte = pending_.front();
        pending_.pop_front();
        return byte;
    }
    return source_.nextByte(deadline);
}

std::optional<std::string> KeyDecoder::nextKey() {
    const int first = take(std::nullopt);
    if (first < 0) {
        return std::nullopt;
    }
    return decodeFrom(first);
}

std::string KeyDecoder::decodeFrom(int first) {
    std::string key(1, static_cast<char>(first));
    if (first == ESC_BYTE) {
        const int next = takeSoon();
        if (next < 0) {
            return key;
        }
        if (next == '[') {
            key += '[';
            readControlSequence(key);
        } else if (next == 'O') {
            key += 'O';
            const int final = takeSoon();
            if (final >= 0) {
                key += static_cast<char>(final);
            }
        } else {
            // Alt held down prefixes the key with an Esc: one key, not an Esc
            // that would wipe the entry followed by a letter.
            key += decodeFrom(next);
        }
        return key;
    }
    readCharacterTail(key, first);
    return key;
}

void KeyDecoder::readControlSequence(std::string& key) {
    int byte = takeSoon();
    if (byte == '[') {
        // The Linux console's F1 to F5: ESC [ [ and one letter.
        key += '[';
        byte = takeSoon();
        if (byte >= 0) {
            key += static_cast<char>(byte);
        }
        return;
    }
    while (byte >= 0) {
        if (byte >= 0x40 && byte <= 0x7E) {
            key += static_cast<char>(byte);
            return;
        }
        if (byte < 0x20 || byte > 0x3F) {
            // Not part of a sequence: the sequence was cut short and this
            // byte is the next key.
            pending_.push_back(byte);
            return;
        }
        key += static_cast<char>(byte);
        byte = takeSoon();
    }
}

void KeyDecoder::readCharacterTail(std::string& key, int lead) {
    // The same reading as characterBytes, so a character is one key exactly
    // when it is one column.
    for (auto count = utf8Length(static_cast<unsigned char>(lead)) - 1; count > 0; --count) {
        const int byte = takeSoon();
        if (byte < 0) {
            return;
        }
        if (!isContinuation(byte)) {
            pending_.push_back(byte);
            return;
        }
        key += static_cast<char>(byte);
    }
}

bool KeyDecoder::discardUntil(ByteSource::Clock::time_point deadline) {
    pending_.clear();
    for (;;) {
        const int byte = source_.nextByte(deadline);
        if (byte == ByteSource::TIMEOUT) {
            return false;
        }
        if (byte == ByteSource::END) {
            std::this_thread::sleep_until(deadline);
            return false;
        }
        if (byte == KeyboardConsole::CTRL_C[0]) {
            return true;
        }
    }
}

bool isPrintableKey(std::string_view key) {
    if (key.empty() || characterBytes(key) != key.size()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(key[0]);
    if (key.size() == 1) {
        return lead >= 0x20 && lead < 0x7F;
    }
    // C0 and C1 would be overlong forms; C2 80 to C2 9F are the C1 controls;
    // past F4 lies nothing Unicode defines.
    const auto second = static_cast<unsigned char>(key[1]);
    return lead >= 0xC2 && lead <= 0xF4 && !(lead == 0xC2 && second < 0xA0);
}

void KeyboardConsole::clearScreen() {
    emit("\x1b[2J\x1b[H");
    column_ = 0;
}

void KeyboardConsole::interrupt() {
    if (column_ > 0) {
        newLine();
    }
    flush();
    endProgram(INTERRUPTED);
}

void KeyboardConsole::eraseLast(std::string& entry, std::vector<Echoed>& echoed) {
    const Echoed last = echoed.back();
    echoed.pop_back();
    entry.resize(entry.size() - last.bytes);
    if (last.columnBefore >= WIDTH) {
        // The character opened a line of its own: clear it there and stand on
        // the last column of the line above, where the next character would
        // break the line again.
        emit("\r\x1b[K\x1b[A\x1b[" + std::to_string(WIDTH) + "G");
    } else {
        // Placed by column rather than by a backspace, which terminals treat
        // differently on the last column.
        emit("\x1b[" + std::to_string(last.columnBefore + 1) + "G\x1b[K");
    }
    column_ = last.columnBefore;
}

std::optional<std::string> KeyboardConsole::readEntry() {
    std::string entry;
    std::vector<Echoed> echoed;
    for (;;) {
        flush();
        const auto key = keys_.nextKey();
        if (!key) {
            return std::nullopt;
        }
        if (*key == CTRL_C) {
            interrupt();
        }
        if (*key == CTRL_D) {
            if (entry.empty()) {
                return std::nullopt;
            }
        } else if (*key == "\r" || *key == "\n") {
            return entry;
        } else if (*key == "\x7f" || *key == "\b" || *key == "\x1b[D" || *key == "\x1bOD") {
            if (!echoed.empty()) {
                eraseLast(entry, echoed);
            }
        } else if (*key == ESC) {
            while (!echoed.empty()) {
                eraseLast(entry, echoed);
            }
        } else if (isPrintableKey(*key) && echoed.size() < MAX_ENTRY) {
            echoed.push_back({key->size(), column_});
            entry += *key;
            writeWrapped(*key);
        }
    }
}

std::optional<std::string> KeyboardConsole::readKeyPress() {
    const auto key = keys_.nextKey();
    if (!key || *key == CTRL_D) {
        return std::nullopt;
    }
    if (*key == CTRL_C) {
        interrupt();
    }
    if (*key == "\n") {
        return std::string(ENTER_KEY);
    }
    return key;
}

void KeyboardConsole::wait(int shortPauses) {
    const auto deadline = ByteSource::Clock::now() + shortPauses * SHORT_PAUSE;
    // Keys typed during a pause belong to no question yet; they are dropped
    // rather than answering the next one unseen.
    if (keys_.discardUntil(deadline)) {
        interrupt();
    }
}

namespace {

// The terminal's own settings, kept where a signal handler can reach them.
struct termios savedSettings;
volatile std::sig_atomic_t rawMode = 0;

constexpr int HANDLED_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction previousActions[std::size(HANDLED_SIGNALS)];
std::terminate_handler previousTerminate = nullptr;

// Only async-signal-safe calls, since a signal handler restores through it.
void restoreTerminal(int when = TCSADRAIN) {
    if (rawMode) {
        tcsetattr(STDIN_FILENO, when, &savedSettings);
        rawMode = 0;
    }
}

extern "C" void restoreAndRaise(int signal) {
    // SA_RESETHAND has already put the default action back, so the raise
    // ends the program the usual way.
    restoreTerminal(TCSANOW);
    raise(signal);
}

[[noreturn]] void restoreAndTerminate() {
    restoreTerminal();
    if (previousTerminate != nullptr) {
        previousTerminate();
    }
    std::abort();
}

// The keyboard of fd 0, read through a small buffer.
class DescriptorSource : public ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}

    int nextByte(std::optional<Clock::time_point> deadline) override {
        if (next_ < filled_) {
            return buffer_[next_++];
        }
        if (ended_) {
            return END;
        }
        for (;;) {
            int timeout = -1;
            if (deadline) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                timeout = static_cast<int>(std::max<long long>(left.count(), 0));
            }
            pollfd request{fd_, POLLIN, 0};
            const int ready = poll(&request, 1, timeout);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                return TIMEOUT;
            }
            const ssize_t count = ready < 0 ? -1 : read(fd_, buffer_, sizeof buffer_);
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (count <= 0) {
                // A hung-up or closed terminal is the end of input like Ctrl-D.
                ended_ = true;
                return END;
            }
            filled_ = static_cast<std::size_t>(count);
            next_ = 1;
            return buffer_[0];
        }
    }

private:
    int fd_;
    unsigned char buffer_[64] = {};
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
};

} // namespace

TerminalConsole::TerminalConsole()
    : KeyboardConsole(std::make_unique<DescriptorSource>(STDIN_FILENO)) {
    if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
        return;
    }
    struct termios raw = savedSettings;
    // Every key reaches us as typed, Ctrl-C and Ctrl-D included, and nothing
    // is echoed but what the line editor writes; output keeps its CR LF.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_oflag |= OPOST | ONLCR;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    struct sigaction action {};
    action.sa_handler = restoreAndRaise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
        sigaction(HANDLED_SIGNALS[i], &action, &previousActions[i]);
    }
    previousTerminate = std::set_terminate(restoreAndTerminate);

    rawMode = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        rawMode = 0;
    }
}

TerminalConsole::~TerminalConsole() {
    flush();
    restoreTerminal();
    std::set_terminate(previousTerminate);
    for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
        sigaction(HANDLED_SIGNALS[i], &previousActions[i], nullptr);
    }
}

void TerminalConsole::flush() {
    // When the terminal is gone, what was not written cannot be.
    writeAll(STDOUT_FILENO, output_);
    output_.clear();
}

std::optional<std::string> TerminalConsole::readEntry() {
    auto entry = KeyboardConsole::readEntry();
    if (!entry) {
        restoreTerminal();
    }
    return entry;
}

std::optional<std::string> TerminalConsole::readKeyPress() {
    auto key = KeyboardConsole::readKeyPress();
    if (!key) {
        restoreTerminal();
    }
    return key;
}

} // namespace bosco
