#include "platform/posix/EndingSignals.hpp"

#include <atomic>
#include <iterator>

#include <unistd.h>

namespace bosco::ending {

namespace {

// Every signal whose default action ends the process: those sent from
// outside, the timers' and the limits', and those of a crash.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP,
                                  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT};

int watches = 0;
struct sigaction previous[std::size(ENDING_SIGNALS)];
bool caught[std::size(ENDING_SIGNALS)] = {};

// Read by the handler, so set in one step each.
std::atomic<void (*)()> terminalRestore{nullptr};
std::atomic<const char*> unfinishedFile{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free);

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ENDING_SIGNALS) {
        sigaddset(&set, signal);
    }
    return set;
}

extern "C" void undoAndEnd(int signal) {
    if (const auto restore = terminalRestore.load()) {
        restore();
    }
    if (const char* path = unfinishedFile.load()) {
        ::unlink(path);
    }
    // SA_RESETHAND has put the default action back, and the signal stays
    // blocked until the handler returns: then it ends the process.
    ::raise(signal);
}

} // namespace

bool catchUnlessIgnored(int signal, const struct sigaction& action, struct sigaction& previous) {
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
        return false;
    }
    sigaction(signal, &action, nullptr);
    return true;
}

Watch::Watch() {
    if (watches++ > 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = undoAndEnd;
    // A second signal waits for the first one's undoing; a terminal restore
    // from the background is not stopped by SIGTTOU.
    action.sa_mask = endingSet();
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        caught[i] = catchUnlessIgnored(ENDING_SIGNALS[i], action, previous[i]);
    }
}

Watch::~Watch() {
    if (--watches > 0) {
        return;
    }
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        if (caught[i]) {
            sigaction(ENDING_SIGNALS[i], &previous[i], nullptr);
            caught[i] = false;
        }
    }
}

Deferred::Deferred() {
    const sigset_t set = endingSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

Deferred::~Deferred() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

SizeLimitFailsWrites::SizeLimitFailsWrites() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous_);
}

SizeLimitFailsWrites::~SizeLimitFailsWrites() {
    sigaction(SIGXFSZ, &previous_, nullptr);
}

void restoreTerminalWith(void (*restore)()) {
    terminalRestore = restore;
}

void removeOnEnd(const char* path) {
    unfinishedFile = path;
}

} // namespace bosco::ending
