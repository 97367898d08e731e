/*
 * Runs pieces of test work under other terminals, users and user namespaces, and reports trouble
 * as text, where an empty string means success. A forked child sends its answer through a pipe
 * that the parent reads to its end before it waits for the child. Changes of identity that cannot
 * be undone are made in such children, so the calling process keeps its own ids. Entering a
 * namespace takes a second process as well, and two pipes that keep the steps in order: namespace
 * made, maps written, ids switched.
 */
#include "PosixSupport.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bosco {

// Ignores SIGPIPE for the whole process during the one write, so a vanished reader shows as a
// failed write, then puts the previous action back. A write that takes only part of the bytes
// counts as false too.
bool writeToPipe(int fd, std::string_view bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::sigaction(SIGPIPE, &previous, nullptr);
    return written;
}

// A failure at any step leaves slave_ at -1, which is what opened() tests. The master may be open
// by then, so the destructor checks each descriptor by itself.
PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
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
    // Opened anew by name, with O_NOCTTY, so that it does not become the controlling terminal of a
    // process that has none.
    const int fd = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && ::dup2(fd, STDIN_FILENO) >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0;
}

bool PseudoTerminal::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
    // Fixed once, so that output trickling in cannot stretch the wait beyond the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Searches everything read since the terminal was made, so a text that an earlier call already
    // read is found at once, without waiting.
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
    // The names are all built before any pointer to them is taken: a vector that still grows may
    // move its strings and leave earlier c_str() pointers dangling. SIGRTMIN and SIGRTMAX may be
    // known only at run time, hence the loop.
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
            // The size before the push is the index of the matching name: with three entries in
            // place SIGRTMIN takes names[3], "Rtmin", and the next signal names[4], "Rtmin1". Both
            // loops must therefore keep the same order.
            all.push_back({names[all.size()].c_str(), signal});
        }
        return all;
    }();
    return signals;
}

namespace {

std::string failed(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Reads all a pipe gives until its writers have closed it.
std::string readToTheEnd(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An error ends the text just as the end of the pipe does. The end comes only when every
        // copy of the write end is closed, so a caller closes its own copy first.
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool writeText(int fd, std::string_view text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

} // namespace

std::string inChildProcess(const std::function<std::string()>& work) {
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        return failed("no pipe for the child");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return failed("no child process");
    }
    // The child leaves through _exit, which skips the exit handlers and stdio buffers it copied
    // from the test program. Its status is 0 only if the whole answer was written.
    if (child == 0) {
        ::close(answer[0]);
        ::_exit(writeText(answer[1], work()) ? 0 : 1);
    }
    ::close(answer[1]);
    // Read before waiting: a child whose answer is larger than the pipe holds would block in its
    // write, and a parent already waiting would never empty the pipe.
    auto said = readToTheEnd(answer[0]);
    ::close(answer[0]);
    int status = 0;
    // Waiting for any child instead would take another's end for this one.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The number shown is the raw wait status, not the exit code: on Linux exit code 1 appears as
    // 256, and death by SIGKILL as 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        said += "[the child process ended with status " + std::to_string(status) + "]";
    }
    return said;
}

// The order matters: groups first, then the gid, and the uid last, since giving up root's uid also
// gives up the right to change the other two. Real, effective and saved ids are all set, so there
// is no way back.
std::string become(User user) {
    if (::setgroups(0, nullptr) != 0) {
        return failed("setgroups");
    }
    if (::setresgid(user.gid, user.gid, user.gid) != 0) {
        return failed("setresgid");
    }
    if (::setresuid(user.uid, user.uid, user.uid) != 0) {
        return failed("setresuid");
    }
    return "";
}

std::optional<std::filesystem::path> temporaryFolderFor(User user) {
    // Root passes permission checks that would stop the user, so root asks from a child that has
    // become the user. An empty answer means reachable; a failure to become the user counts as
    // unreachable.
    const auto mayReach = [&](const std::filesystem::path& folder) {
        if (::geteuid() != 0) {
            return ::access(folder.c_str(), X_OK) == 0;
        }
        return inChildProcess([&] {
                   if (const auto why = become(user); !why.empty()) {
                       return why;
                   }
                   return std::string(::access(folder.c_str(), X_OK) == 0 ? "" : "no");
               })
            .empty();
    };
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    // On an error the temporary path is empty and is skipped, which leaves /tmp.
    for (const auto& folder : {temporary, std::filesystem::path("/tmp")}) {
        if (!folder.empty() && mayReach(folder)) {
            return folder;
        }
    }
    return std::nullopt;
}

namespace {

// The map of one range of ids onto the sandbox's users, for /proc/PID/uid_map
// or gid_map.
const std::string SANDBOX_MAP =
    "0 " + std::to_string(SANDBOX_FIRST_ID) + " " + std::to_string(SANDBOX_IDS) + "\n";

// The whole map goes in one write, because the kernel accepts only a single write to each of these
// files.
bool writeMap(pid_t process, const char* which, std::string_view map) {
    const auto path = "/proc/" + std::to_string(process) + "/" + which;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && writeText(fd, map);
    // Kept across the close, which may change errno, because the caller puts it in its message.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    errno = error;
    return written;
}

} // namespace

std::string enterSandbox() {
    // With the constants of the header the map reads "0 1000000 65536": id 0 inside is 1000000
    // outside, and 65535 inside is 1065535.
    return enterUserNamespace(SANDBOX_MAP);
}

std::string enterUserNamespace(std::string_view map) {
    // A new namespace's map is written from outside it by a process with
    // root's powers there: a helper forked before the namespace is made,
    // which writes it once the namespace is there and says how it went.
    int made[2];
    int mapped[2];
    if (::pipe2(made, O_CLOEXEC) != 0 || ::pipe2(mapped, O_CLOEXEC) != 0) {
        return failed("no pipes for the sandbox's helper");
    }
    const pid_t sandboxed = ::getpid();
    const pid_t helper = ::fork();
    if (helper < 0) {
        return failed("no helper process for the sandbox");
    }
    if (helper == 0) {
        ::close(made[1]);
        ::close(mapped[0]);
        char mark = 0;
        // Waits for the mark that says the namespace exists. If it could not be made, the pipe
        // closes without a mark and the helper leaves quietly; that works only because it closed
        // its own copy of the write end above.
        if (::read(made[0], &mark, 1) != 1) {
            ::_exit(0);
        }
        std::string why;
        for (const char* which : {"uid_map", "gid_map"}) {
            // After a failed uid_map the gid_map is not tried, so the first reason is the one
            // reported. The map's final line end is cut from the message.
            if (why.empty() && !writeMap(sandboxed, which, map)) {
                why = "cannot map the namespace's users (" +
                      std::string(map.substr(0, map.find_last_not_of('\n') + 1)) + ") in " + which +
                      ": " + std::strerror(errno);
            }
        }
        ::_exit(writeText(mapped[1], why) ? 0 : 1);
    }
    ::close(made[0]);
    ::close(mapped[1]);
    std::string why;
    if (::unshare(CLONE_NEWUSER) != 0) {
        why = failed("no user namespace to be had");
    } else if (!writeText(made[1], "+")) {
        why = failed("the sandbox's helper is gone");
    }
    ::close(made[1]);
    // Returns once the helper has ended, so by then the maps are either written or the reason is
    // known. The ids must not be switched earlier, as id 0 has no meaning in the namespace until
    // it is mapped.
    const auto helperSaid = readToTheEnd(mapped[0]);
    ::close(mapped[0]);
    while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!why.empty()) {
        return why;
    }
    if (!helperSaid.empty()) {
        return helperSaid;
    }
    // The process still carries its outside ids, which the map need not contain; this makes it uid
    // and gid 0 of the new namespace.
    return become({0, 0});
}

const std::string& whyNoSandbox() {
    // Tried in a child, since a process that entered the sandbox could not return from it.
    static const std::string why = inChildProcess(enterSandbox);
    return why;
}

} // namespace bosco
