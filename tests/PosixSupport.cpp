/*
 * Gives the tests real descriptors to work with: a pipe write that survives a vanished reader, a
 * pseudo-terminal pair and a table of signals. The constructor opens both ends of the pair; a
 * child process opens the slave end again by name and puts it on its standard streams, while the
 * parent reads the master end into screen_ through waitFor.
 */
#include "PosixSupport.hpp"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace bosco {

bool writeToPipe(int fd, std::string_view bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The disposition of a signal belongs to the whole process, so the old one is kept and put
    // back.
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::sigaction(SIGPIPE, &previous, nullptr);
    return written;
}

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // Leaving early keeps slave_ at -1, so opened() is false; the destructor still closes a master
    // that was opened.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return;
    }
    name_ = ::ptsname(master_);
    slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
}

PseudoTerminal::~PseudoTerminal() {
    for (const int fd : {slave_, master_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

termios PseudoTerminal::settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

void PseudoTerminal::setSize(unsigned short rows, unsigned short columns) const {
    const winsize size{rows, columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
}

bool PseudoTerminal::becomeStandardStreams() const {
    const int fd = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && ::dup2(fd, STDIN_FILENO) >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0;
}

bool PseudoTerminal::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Text gathered by an earlier call counts too, so a repeated wait for the same text succeeds
    // at once.
    while (screen_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd output{master_, POLLIN, 0};
        char buffer[4096];
        ssize_t got = 0;
        if (left.count() <= 0 || ::poll(&output, 1, static_cast<int>(left.count())) != 1 ||
            (got = ::read(master_, buffer, sizeof buffer)) <= 0) {
            return false;
        }
        screen_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

const std::vector<NamedSignal>& lessCommonEndingSignals() {
    // The signals below point into these strings, so this list must be complete before the first
    // pointer is taken and never grow afterwards.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"Stkflt", "Pwr", "Io"};
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
            all.push_back("Rtmin" + (signal > SIGRTMIN ? std::to_string(signal - SIGRTMIN) : ""));
        }
        return all;
    }();
    static const std::vector<NamedSignal> signals = [] {
        std::vector<NamedSignal> all{
            {names[0].c_str(), SIGSTKFLT}, {names[1].c_str(), SIGPWR}, {names[2].c_str(), SIGIO}};
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
            // all.size() is the index of the entry about to be added: 3 for the first real-time
            // signal, which is names[3], "Rtmin".
            all.push_back({names[all.size()].c_str(), signal});
        }
        return all;
    }();
    return signals;
}

} // namespace bosco
