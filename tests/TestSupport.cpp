#include "TestSupport.hpp"

#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace bosco {

const World& shippedWorld() {
    static const World world = readWorld(worldDataText);
    return world;
}

std::string playCommand(ScriptedConsole& console, Game& game, std::string_view commandLine) {
    console.addInputFirst(std::string(commandLine));
    const auto start = console.output().size();
    playTurn(game, false);
    return afterTypedLine(std::string_view(console.output()).substr(start));
}

std::string afterTypedLine(std::string_view turn) {
    // The typed line ends its own line, and the blank line after it is the
    // prompt's.
    const auto prompt = turn.find("Cosa devo fare ? ");
    const auto end = turn.find("\n\n", prompt);
    return std::string(turn.substr(end == std::string_view::npos ? turn.size() : end + 2));
}

PrivateDirectory::PrivateDirectory(const std::string& name)
    : previous_(std::filesystem::current_path()) {
    // A parameterised test's name holds a slash.
    std::string stem = "bosco-" + name + "-XXXXXX";
    std::replace(stem.begin(), stem.end(), '/', '-');
    auto pattern = (std::filesystem::temp_directory_path() / stem).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a private directory", pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    directory_ = pattern;
    std::filesystem::current_path(directory_);
}

PrivateDirectory::~PrivateDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
}

std::string SaveDirectoryTest::readSave() {
    return readFile(std::string(SAVE_FILE_NAME));
}

void SaveDirectoryTest::writeSave(std::string_view bytes) {
    writeFile(std::string(SAVE_FILE_NAME), bytes);
}

std::vector<std::string> SaveDirectoryTest::filesHere() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(here())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> SaveDirectoryTest::everythingHere() const {
    std::set<std::string> names;
    std::vector<std::filesystem::path> directories{here()};
    while (!directories.empty()) {
        const auto directory = directories.back();
        directories.pop_back();
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.insert(entry.path().lexically_relative(here()).string());
            if (std::filesystem::is_directory(std::filesystem::symlink_status(entry.path()))) {
                directories.push_back(entry.path());
            }
        }
    }
    return names;
}

std::string SaveDirectoryTest::play(std::vector<std::string> commands) {
    commands.insert(commands.begin(), {" ", " "});
    ScriptedConsole console(commands);
    EXPECT_EQ(runProgram(console), 0);
    return console.output();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, std::string_view bytes) {
    if (const auto parent = std::filesystem::path(path).parent_path(); !parent.empty()) {
        std::filesystem::create_directories(parent);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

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
    const int fd = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && ::dup2(fd, STDIN_FILENO) >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0;
}

bool PseudoTerminal::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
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

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

testing::AssertionResult hasLayout(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& layout) {
    bool same = actual.size() == layout.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = layout[i] == "*" ? !actual[i].empty() : actual[i] == layout[i];
    }
    if (same) {
        return testing::AssertionSuccess();
    }
    auto result = testing::AssertionFailure() << "printed:\n";
    for (const auto& line : actual) {
        result << "  [" << line << "]\n";
    }
    result << "expected:\n";
    for (const auto& line : layout) {
        result << "  [" << line << "]\n";
    }
    return result;
}

const std::vector<NamedSignal>& lessCommonEndingSignals() {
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
            all.push_back({names[all.size()].c_str(), signal});
        }
        return all;
    }();
    return signals;
}

} // namespace bosco
