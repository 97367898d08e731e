// Run once at configure time: prints, comma-separated, the signals whose
// default action leaves a process running (ignored, stopped, continued), as
// this system has them. Each is sent to a process of its own, reset to the
// default and unblocked. Which they are differs between systems (SIGIO and
// SIGINFO are ignored on the BSDs and macOS, SIGIO ends a process on
// Linux), and no call tells; only sending them does.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool endsAProcess(int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        // One the process may not reset is the C library's own (glibc's
        // two between the classic signals and SIGRTMIN): the game could not
        // catch it either, and leaves it with those that end.
        if (::sigaction(signal, &standard, nullptr) != 0) {
            ::_exit(2);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::raise(signal);
        ::_exit(0);
    }
    // With no process to send it to, nothing can be told: the probe fails,
    // and CMake with it, rather than guess.
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, WUNTRACED) != child) {
        std::perror("QuietSignals");
        std::exit(1);
    }
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

} // namespace

int main() {
    // Its children must be waited for, even where the configure's own parent
    // left their ends ignored.
    std::signal(SIGCHLD, SIG_DFL);
    const char* separator = "";
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP && !endsAProcess(signal)) {
            std::printf("%s%d", separator, signal);
            separator = ", ";
        }
    }
    std::printf("\n");
    return 0;
}
