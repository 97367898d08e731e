/*
 * Checks keyboard reading over plain pipes, then the game's start on a pseudo-terminal that
 * reports no size. In the pipe tests one pipe carries typed bytes and the other carries wake-up
 * notes, so signals and keys can be queued in a fixed order before a read begins. The last test
 * forks the real program and judges it by the text on its screen.
 */
#include "platform/posix/TerminalDevice.hpp"

#include "PosixSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bosco {
namespace {

class DescriptorKeyboard : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(input_), 0);
        ASSERT_EQ(pipe(notes_), 0);
        // The callback in source() reads until nothing is left; on a blocking pipe its last read
        // would hang, since the write end stays open.
        fcntl(notes_[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        // Descriptors still at -1 were never opened, or were already closed by hangUp().
        for (const int fd : {input_[0], input_[1], notes_[0], notes_[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // A source that reads the input pipe; each note it is woken for stands
    // for a stop of `stop`.
    DescriptorSource source(std::chrono::milliseconds stop) {
        // One call drains all waiting notes but returns a single `stop`: two queued notes raise
        // attended_ by 2 and still report one stop.
        return DescriptorSource(input_[0], notes_[0], [this, stop] {
            char note;
            while (read(notes_[0], &note, 1) == 1) {
                ++attended_;
            }
            return stop;
        });
    }
    void note() { ASSERT_EQ(::write(notes_[1], "n", 1), 1); }
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(input_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // With the write end closed, the reader gets the bytes still in the pipe, then end of file.
    void hangUp() {
        close(input_[1]);
        input_[1] = -1;
    }

    int input_[2] = {-1, -1};
    int notes_[2] = {-1, -1};
    int attended_ = 0;
};

TEST_F(DescriptorKeyboard, ASignalLosesNoKey) {
    auto keyboard = source(std::chrono::milliseconds(0));
    note();
    type("ab");
    EXPECT_EQ(keyboard.nextByte(std::nullopt), 'a');
    EXPECT_EQ(keyboard.nextByte(std::nullopt), 'b');
    hangUp();
    EXPECT_EQ(keyboard.nextByte(std::nullopt), ByteSource::END);
    EXPECT_EQ(attended_, 1);
}

TEST_F(DescriptorKeyboard, ATimedReadWaitsOnForTheTimeStopped) {
    auto keyboard = source(std::chrono::milliseconds(300));
    note();
    const auto start = ByteSource::Clock::now();
    EXPECT_EQ(keyboard.nextByte(start + std::chrono::milliseconds(20)), ByteSource::TIMEOUT);
    // The deadline of 20 ms moves by the 300 ms stopped, hence 320.
    EXPECT_GE(ByteSource::Clock::now() - start, std::chrono::milliseconds(320));
    EXPECT_EQ(keyboard.timeStopped(), std::chrono::milliseconds(300));
}

TEST_F(DescriptorKeyboard, WaitingForAKeyEndsAtASignalOrAKey) {
    auto keyboard = source(std::chrono::milliseconds(0));
    note();
    // Nothing has been typed yet, so the note alone ends this wait.
    EXPECT_FALSE(keyboard.waitForByte());
    type("x");
    EXPECT_TRUE(keyboard.waitForByte());
    // The wait only reported the key; it is still there to be read.
    EXPECT_EQ(keyboard.nextByte(std::nullopt), 'x');
}

// A terminal that tells no width (0 columns, as a pseudo-terminal nobody has
// sized) is taken for one of 80: the game starts without asking for a wider
// window.
TEST(TerminalWidth, NoWidthIsTakenForEightyColumns) {
    PseudoTerminal terminal;
    if (!terminal.opened()) {
        GTEST_SKIP() << "no pseudo-terminal to be had";
    }
    terminal.setSize(0, 0);
    const PrivateDirectory directory("no-width");
    const pid_t game = ::fork();
    // A kill of pid -1 would reach every process the suite may signal.
    ASSERT_GE(game, 0) << "no process for the game: " << std::strerror(errno);
    if (game == 0) {
        if (terminal.becomeStandardStreams()) {
            ::execl(BOSCO_BINARY, BOSCO_BINARY, static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    // The outcome is kept until the child is killed and reaped, so a failed expectation leaves no
    // game running.
    const bool started =
        terminal.waitFor("- Premi <spazio> per continuare -", std::chrono::seconds(10));
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    EXPECT_TRUE(started) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("troppo stretta"), std::string::npos) << terminal.screen();
}

} // namespace
} // namespace bosco
