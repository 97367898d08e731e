/*
 * Checks the Windows layer where it meets the system: arguments turned into UTF-8, folders taken
 * or refused for play, error numbers put into words, the timer's period and the console's ending
 * events. Most tests walk a table of cases and name the failing one in the message. The timer and
 * ending tests put recording functions in place of the real ones, and these append to a vector at
 * namespace scope. That vector has to be cleared before a run and the hooks put back after it,
 * since both outlast the test.
 */
#include "console/Console.hpp"
#include "platform/terminal/CommandLine.hpp"
#include "platform/windows/ConsoleKeys.hpp"
#include "platform/windows/Ending.hpp"
#include "platform/windows/FineTimer.hpp"
#include "platform/windows/SystemErrors.hpp"
#include "platform/windows/WindowsHost.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace bosco {
namespace {

TEST(WindowsArguments, AreUtf8AndTakeTheSlashQuestionMarkForHelp) {
    struct Case {
        std::vector<const wchar_t*> typed;
        std::vector<std::string> taken;
    };
    // An argument is turned into --help when it is exactly "/?", wherever it stands. "/?x", "/h"
    // and "-?" come back as typed, to be judged later like other words.
    const Case cases[] = {
        {{L"/?"}, {"--help"}},
        {{L"-C", L"/?"}, {"-C", "--help"}},
        {{L"/?x", L"/h", L"-?"}, {"/?x", "/h", "-?"}},
        {{L"-C", L"Partite già fatte"}, {"-C", "Partite già fatte"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The program's name takes argv[0] and is missing from the expected lists, so the empty
        // case passes a count of 1 and expects nothing back. No null pointer closes this array:
        // the count alone marks its end.
        std::vector<wchar_t*> argv{const_cast<wchar_t*>(L"bosco.exe")};
        for (const auto* argument : c.typed) {
            argv.push_back(const_cast<wchar_t*>(argument));
        }
        EXPECT_EQ(windowsArguments(static_cast<int>(argv.size()), argv.data()), c.taken);
    }
}

class WindowsFolders : public SaveDirectoryTest {};

// A device's name is refused before the game starts, as no folder to play
// in; any other name is the system's to judge.
TEST_F(WindowsFolders, ADeviceIsNoFolderToPlayIn) {
    const std::string device = "è il nome di un dispositivo, non di una cartella";
    struct Case {
        const char* folder;
        std::string why;
    };
    // Device names count in either case, with an extension ("NUL.txt") and as the last part of a
    // path. NULLA and CONSOLE merely begin like NUL and CON, so they get the ordinary answer for a
    // missing folder.
    const Case cases[] = {
        {"NUL", device},
        {"nul", device},
        {"CON", device},
        {"PRN", device},
        {"AUX", device},
        {"COM1", device},
        {"com9", device},
        {"LPT1", device},
        {"NUL.txt", device},
        {"manca\\CON", device},
        {"NULLA", "non esiste"},
        {"CONSOLE", "non esiste"},
        {"VARNO.SIT", "non è una cartella"},
    };
    // Puts a plain file in the directory, for the VARNO.SIT case to be refused as no folder.
    writeSave(FIRST_TURN_SAVE);
    // The current directory belongs to the whole process. A refusal must leave it alone, while a
    // success moves it, which is how the last case is told.
    const auto here = std::filesystem::current_path();
    WindowsHost host;
    for (const auto& c : cases) {
        EXPECT_EQ(host.playIn(c.folder), c.why) << c.folder;
        EXPECT_EQ(std::filesystem::current_path(), here) << c.folder;
    }
    std::filesystem::create_directory("giusta");
    EXPECT_EQ(host.playIn("giusta"), "");
    EXPECT_EQ(std::filesystem::current_path(), here / "giusta");
    // Windows does not remove a directory that is a process's current one, so the test steps out
    // of "giusta".
    std::filesystem::current_path(here);
}

TEST(WindowsErrors, AreToldInItalianOrByTheirNumber) {
    struct Case {
        DWORD error;
        const char* why;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "non esiste"},
        {ERROR_ACCESS_DENIED, "accesso negato"},
        {ERROR_INVALID_HANDLE, "non si può usare così"},
        {ERROR_SHARING_VIOLATION, "è in uso da un altro programma"},
        {ERROR_NOT_READY, "l'unità non è pronta"},
        {ERROR_DISK_FULL, "spazio esaurito"},
        {12345, "errore di sistema n. 12345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reasonForError(c.error), c.why) << c.error;
    }
}

// What is asked of the system's timer, in order.
std::vector<std::string> periods;
// Has the signature of timeBeginPeriod, and its 0 is TIMERR_NOERROR, so the caller sees its
// request granted.
UINT WINAPI recordedBegin(UINT milliseconds) {
    periods.push_back("begin " + std::to_string(milliseconds));
    return 0;
}
UINT WINAPI recordedEnd(UINT milliseconds) {
    periods.push_back("end " + std::to_string(milliseconds));
    return 0;
}

class NoInput final : public PipeChannel {
public:
    std::size_t read(char*, std::size_t) override { return 0; }
    void write(std::string_view) override {}
};

// The finer tick is asked for while a pause lasts, and given back with it,
// on the console and through a pipe alike.
TEST(WindowsTimer, IsFineOnlyDuringAPause) {
    // The two pointers are shared by the whole program; left on the recorders, they would keep
    // later pauses from reaching the system's timer.
    const auto previousBegin = beginTimerPeriod;
    const auto previousEnd = endTimerPeriod;
    beginTimerPeriod = recordedBegin;
    endTimerPeriod = recordedEnd;
    periods.clear();
    {
        WindowsPipeConsole console(std::make_unique<NoInput>());
        console.printText("testo");
        EXPECT_TRUE(periods.empty());
        console.pause(1);
        EXPECT_EQ(periods, (std::vector<std::string>{"begin 1", "end 1"}));
    }
    periods.clear();
    // Created unsignalled and never set, the event stands for an input handle on which nothing
    // arrives, so discarding goes on to its deadline a millisecond away.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        ConsoleKeys keys(event);
        keys.discardUntil(KeySource::Clock::now() + std::chrono::milliseconds(1));
    }
    CloseHandle(event);
    EXPECT_EQ(periods, (std::vector<std::string>{"begin 1", "end 1"}));
    beginTimerPeriod = previousBegin;
    endTimerPeriod = previousEnd;
}

TEST(WindowsWindow, IsNotHeldWithoutAConsoleOfItsOwn) {
    // The suite runs with its output to a pipe or a file.
    EXPECT_FALSE(aloneOnConsole());
}

// What the console's ending handler saw to.
std::vector<std::string> seenTo;
void restoreForTheTest() {
    seenTo.push_back("restored");
}
void interruptForTheTest() {
    seenTo.push_back("interrupted");
}

// Every ending event but a Ctrl-C the game takes ends the program, the
// console given back and the save being written removed first.
TEST(WindowsEndings, EndTheProgramOnceTheConsoleIsGivenBack) {
    // `taken` is the handler's answer to Windows: TRUE stops the event there, FALSE passes it on
    // to the next handler, and the default one ends the process.
    struct Case {
        const char* name;
        DWORD event;
        bool interruptible;
        BOOL taken;
        std::vector<std::string> seen;
        bool removed;
    };
    const std::vector<std::string> restored{"restored"};
    const Case cases[] = {
        {"Ctrl-C to the game", CTRL_C_EVENT, true, TRUE, {"interrupted"}, false},
        {"Ctrl-C before the game", CTRL_C_EVENT, false, FALSE, restored, true},
        {"Ctrl-Break", CTRL_BREAK_EVENT, true, FALSE, restored, true},
        {"window closed", CTRL_CLOSE_EVENT, true, FALSE, restored, true},
        {"log off", CTRL_LOGOFF_EVENT, true, FALSE, restored, true},
        {"shut down", CTRL_SHUTDOWN_EVENT, true, FALSE, restored, true},
    };
    const PrivateDirectory directory("endings");
    for (const auto& c : cases) {
        seenTo.clear();
        writeFile("scritto.tmp", "mezzo");
        // onConsoleEvent is given the event alone, so what it should call and remove is registered
        // beforehand.
        ending::restoreConsoleWith(restoreForTheTest);
        ending::interruptWith(c.interruptible ? interruptForTheTest : nullptr);
        ending::removeOnEnd(L"scritto.tmp");
        // Called directly, with no real event raised, so the test process lives on after a FALSE.
        EXPECT_EQ(ending::onConsoleEvent(c.event), c.taken) << c.name;
        EXPECT_EQ(seenTo, c.seen) << c.name;
        EXPECT_EQ(!std::filesystem::exists("scritto.tmp"), c.removed) << c.name;
        // Registrations are cleared before the next case, so none can answer for another. The file
        // is then removed here because the taken Ctrl-C leaves it in place.
        ending::removeOnEnd(nullptr);
        ending::interruptWith(nullptr);
        ending::restoreConsoleWith(nullptr);
        std::filesystem::remove("scritto.tmp");
    }
}

} // namespace
} // namespace bosco
