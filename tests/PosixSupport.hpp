#pragma once

// The helpers of the tests that drive the game through the POSIX system
// itself: pipes, pseudo-terminals, other users, sandboxes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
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

// What `work` returns, done in a process of its own, so that it may become
// another user or enter a namespace and leave the tests as they were. A child
// that ends any other way gives a text that says how it ended.
std::string inChildProcess(const std::function<std::string()>& work);

// Someone other than whoever runs the suite: a stand-in player, a neighbour.
struct User {
    uid_t uid;
    gid_t gid;
};

// Becomes `user`, in no group but its own: in a child process, and only
// where it runs as root. Empty when done, else why not.
std::string become(User user);

// The folder for the private directories of the cases in which `user` plays:
// the temporary folder, or the system's /tmp where `user` cannot reach the
// temporary folder (a TMPDIR inside a folder of the suite's own user alone,
// as $XDG_RUNTIME_DIR is). Nothing where `user` can reach neither. Whoever
// is not root is looked at as the suite's own user.
std::optional<std::filesystem::path> temporaryFolderFor(User user);

// ---- Sandboxes --------------------------------------------------------------

// A sandbox of the tests is a user namespace whose uids and gids 0 to 65535
// are these users and groups outside it, as a rootless container's or
// sbuild's in unshare mode: the machine's root is not among them, so root's
// files, and those of any user outside the range, show in it as the overflow
// uid. Its root is the player.
constexpr uid_t SANDBOX_FIRST_ID = 1000000;
constexpr uid_t SANDBOX_IDS = 65536;
constexpr User SANDBOX_ROOT{SANDBOX_FIRST_ID, SANDBOX_FIRST_ID};

// Makes this process the root of a new sandbox; for a process of one thread,
// as a child just forked is. Empty when done, else why it could not be.
std::string enterSandbox();

// The same for a user namespace of any map, as /proc/PID/uid_map takes it
// ("inside outside count" a line), used for its groups too.
std::string enterUserNamespace(std::string_view map);

// Why no sandbox can be made here (user namespaces not allowed, the suite not
// run by root, the users not there to map), or empty; tried once.
const std::string& whyNoSandbox();

} // namespace bosco
