#include "platform/posix/EndingSignals.hpp"

#include "QuietSignals.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>

#include <sys/resource.h>
#include <unistd.h>

namespace bosco::ending {

namespace {

// The two no one can catch, beside those that leave a process running by
// default: what a player ignores, or what stops the game or lets it go on,
// never ends it, whichever they are on this system.
constexpr int UNCATCHABLE[] = {SIGSTOP, SIGKILL};

bool isAmong(const auto& signals, int signal) {
    return std::find(std::begin(signals), std::end(signals), signal) != std::end(signals);
}

} // namespace

bool isEnding(int signal) {
    return !isAmong(QUIET_SIGNALS, signal) && !isAmong(UNCATCHABLE, signal);
}

namespace {

int watches = 0;
struct sigaction previous[NSIG];
bool caught[NSIG] = {};

// Read by the handler, so set in one step each.
std::atomic<void (*)()> terminalRestore{nullptr};
std::atomic<int> unfinishedDirectory{-1};
std::atomic<const char*> unfinishedFile{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (isEnding(signal)) {
            sigaddset(&set, signal);
        }
    }
    return set;
}

extern "C" void undoAndEnd(int signal) {
    if (const auto restore = terminalRestore.load()) {
        restore();
    }
    if (const char* name = unfinishedFile.load()) {
        ::unlinkat(unfinishedDirectory.load(), name, 0);
    }
    // SA_RESETHAND has put the default action back, and the signal stays
    // blocked until the handler returns: then it ends the process.
    ::raise(signal);
}

} // namespace

bool catchUnlessIgnored(int signal, const struct sigaction& action, struct sigaction& previous) {
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return false;
    }
    return sigaction(signal, &action, nullptr) == 0;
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
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!isEnding(signal) || sigaction(signal, nullptr, &previous[signal]) != 0) {
            continue;
        }
        // Ignored, it stays ignored; caught by someone else (a fuzzer's own
        // timer, a debugger's helper), it stays theirs to see to.
        const auto handler = previous[signal].sa_handler;
        caught[signal] = (previous[signal].sa_flags & SA_SIGINFO) == 0 && handler == SIG_DFL &&
                         sigaction(signal, &action, nullptr) == 0;
    }
}

Watch::~Watch() {
    if (--watches > 0) {
        return;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (caught[signal]) {
            sigaction(signal, &previous[signal], nullptr);
            caught[signal] = false;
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

bool fileSizeLimited() {
    // The limit is the shell's `ulimit -f`, in force from the start: asked
    // once, and not again at every flush of the game's output.
    static const bool limited = [] {
        struct rlimit limit {};
        return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
    }();
    return limited;
}

void restoreTerminalWith(void (*restore)()) {
    terminalRestore = restore;
}

void removeOnEnd(int directory, const char* name) {
    if (name == nullptr) {
        unfinishedFile = nullptr;
        unfinishedDirectory = -1;
    } else {
        unfinishedDirectory = directory;
        unfinishedFile = name;
    }
}

} // namespace bosco::ending
