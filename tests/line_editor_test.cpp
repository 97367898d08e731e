#include "platform/posix/KeyboardConsole.hpp"

#include "KeyboardSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bosco {
namespace {

// An entry as the screen shows it: a tab is one blank.
std::string shownAs(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

struct EditCase {
    const char* name;
    std::vector<std::string> bursts; // an Enter is added at the end
    std::string entry;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalEditing : public testing::TestWithParam<EditCase> {};

// The returned entry and the screen must agree: an erase that leaves a stray
// character behind, or puts the cursor off by one, shows in the screen line.
TEST_P(TerminalEditing, TheScreenShowsWhatTheEntryHolds) {
    auto bursts = GetParam().bursts;
    bursts.push_back("\r");
    KeyboardScreen console(bursts);
    EXPECT_EQ(console.inputLine(PROMPT), GetParam().entry);
    const Screen screen(console.output);
    EXPECT_EQ(screen.rows(), (std::vector<std::string>{SHOWN + shownAs(GetParam().entry), ""}));
    EXPECT_EQ(screen.column(), 0);
    EXPECT_EQ(console.column(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalEditing,
    testing::Values(EditCase{"Typed", {"prendi", " ", "la chiave"}, "prendi la chiave"},
                    EditCase{"BackspaceDelete", {"abc", "\x7f", "d"}, "abd"},
                    EditCase{"BackspaceCtrlH", {"abc", "\b\b", "d"}, "ad"},
                    EditCase{"LeftArrow", {"abc", "\x1b[D", "\x1bOD", "e"}, "ae"},
                    EditCase{"EraseOfAnAccentedLetter", {"città", "\x7f", "à!"}, "città!"},
                    EditCase{"BackspaceOnAnEmptyEntrySparesThePrompt", {"\x7f", "\x7f", "a"}, "a"},
                    EditCase{"EscErasesTheWholeEntry", {"abc", "\x1b", "nord"}, "nord"},
                    EditCase{"OtherKeysAreIgnored",
                             {"a", "\x1b[A", "\x1bOP",
                              "\x1b"
                              "x",
                              "\x01", "\xc2\x85", "b"},
                             "ab"},
                    EditCase{"TabIsKeptAsTyped", {"guarda", "\t", "pala"}, "guarda\tpala"},
                    // U+00A0 follows the C1 controls that are dropped.
                    EditCase{"NoBreakSpaceIsACharacter",
                             {"a", "\xc2\xa0", "b"},
                             "a\xc2\xa0"
                             "b"},
                    EditCase{"BackspaceErasesATab", {"a\t\tb", "\x7f\x7f", "c"}, "a\tc"},
                    EditCase{"CtrlDInsideAnEntryIsIgnored", {"ab", "\x04", "c"}, "abc"}),
    [](const auto& info) { return info.param.name; });

// The prompt leaves 63 columns of the first line for the entry.
constexpr int FIRST_LINE_ROOM = Console::WIDTH - 17;

TEST(TerminalEditingAcrossLines, EchoBreaksAfterTheEightiethColumnAndBackspaceReturnsAbove) {
    const std::string first(FIRST_LINE_ROOM, 'a');
    // "b" opens the second line; the first Backspace takes it away and the
    // second erases the last "a", so "z" lands on the 80th column again.
    KeyboardScreen console({first, "b", "\x7f", "\x7f", "z", "\r"});
    const auto entry = console.inputLine(PROMPT);
    EXPECT_EQ(entry, first.substr(1) + "z");
    const Screen screen(console.output);
    EXPECT_EQ(screen.rows(), (std::vector<std::string>{SHOWN + entry, ""}));
}

TEST(TerminalEditingAcrossLines, BackspaceStopsOnTheEightiethColumnAbove) {
    const std::string first(FIRST_LINE_ROOM, 'a');
    // After the erase the cursor stands on the full line above; the next
    // character must open a new line again, not overwrite the last "a".
    KeyboardScreen console({first + "bc", "\x7f\x7f", "d", "\r"});
    EXPECT_EQ(console.inputLine(PROMPT), first + "d");
    const Screen screen(console.output);
    EXPECT_EQ(screen.rows(), (std::vector<std::string>{SHOWN + first, "d", ""}));
}

TEST(TerminalEditingAcrossLines, EntryStopsAt255CharactersAndEscClearsEveryLine) {
    const std::string letters(300, 'x');
    KeyboardScreen console({letters, "\r"});
    EXPECT_EQ(console.inputLine(PROMPT), std::string(Console::MAX_ENTRY, 'x'));
    // 17 + 255 columns: three full lines and 32 columns of a fourth.
    const Screen full(console.output);
    const auto rows = full.rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], SHOWN + std::string(FIRST_LINE_ROOM, 'x'));
    EXPECT_EQ(rows[1], std::string(80, 'x'));
    EXPECT_EQ(rows[2], std::string(80, 'x'));
    EXPECT_EQ(rows[3], std::string(32, 'x'));

    // Full entries still erase, and accept a character again afterwards.
    KeyboardScreen erased({letters, "\x7f", "é", "\x1b", "sud", "\r"});
    EXPECT_EQ(erased.inputLine(PROMPT), "sud");
    EXPECT_EQ(Screen(erased.output).rows(), (std::vector<std::string>{SHOWN + "sud", "", "", ""}));
}

TEST(TerminalEditingAcrossLines, AccentedLettersTakeOneColumn) {
    // 63 accented letters fill the first line exactly; the 64th breaks it.
    std::string letters;
    for (int i = 0; i <= FIRST_LINE_ROOM; ++i) {
        letters += "è";
    }
    KeyboardScreen console({letters, "\x7f", "\r"});
    console.inputLine(PROMPT);
    const auto rows = Screen(console.output).rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(characterCount(rows[0]), 80u);
}

struct EndCase {
    const char* name;
    bool readsKey; // readKey rather than inputLine
    std::vector<std::string> bursts;
    int status;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalEnding : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalEnding, EndsTheProgramWithTheLineEnded) {
    const auto& c = GetParam();
    KeyboardScreen console(c.bursts);
    console.printText("Premi la barra");
    try {
        if (c.readsKey) {
            console.readKey();
        } else {
            console.inputLine(PROMPT);
        }
        FAIL() << "the program went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, c.status);
    }
    EXPECT_EQ(console.column(), 0);
    EXPECT_EQ(console.output.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalEnding,
    testing::Values(EndCase{"CtrlDOnAnEmptyEntry", false, {"ab", "\x7f\x7f", "\x04"}, 0},
                    EndCase{"EndOfInputInAnEntry", false, {"ab"}, 0},
                    EndCase{"CtrlCInAnEntry", false, {"ab", "\x03"}, 130},
                    EndCase{"CtrlDAtAKey", true, {"\x04"}, 0},
                    EndCase{"CtrlCAtAKey", true, {"\x03"}, 130},
                    EndCase{"EndOfInputAtAKey", true, {}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(TerminalReadKey, ReturnsWholeKeysWithoutEcho) {
    KeyboardScreen console({"\x1b[A", "\x1bOP", "\x1b", "è", "\n", " "});
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i) {
        keys.push_back(console.readKey());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"\x1b[A", "\x1bOP", "\x1b", "è", "\r", " "}));
    EXPECT_EQ(console.output, "");
}

TEST(TerminalPause, DropsWhatIsTypedMeanwhileButNotCtrlC) {
    KeyboardScreen console({"xyz\x1b[A", "a"});
    console.pause(1);
    EXPECT_EQ(console.readKey(), "a");

    KeyboardScreen interrupted({"x\x03"});
    interrupted.printText("Aspetta");
    try {
        interrupted.pause(1000); // ends at the Ctrl-C, not 47 seconds later
        FAIL() << "the pause swallowed Ctrl-C";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 130);
    }
    EXPECT_EQ(interrupted.column(), 0);
}

// ---- At the screen's real width ----------------------------------------

struct NarrowCase {
    const char* name;
    std::string before; // printed ahead of the prompt
    std::vector<std::string> bursts;
    std::string entry;
};

void PrintTo(const NarrowCase& c, std::ostream* os) {
    *os << c.name;
}

class EditingAtAnyWidth : public testing::TestWithParam<std::tuple<NarrowCase, int>> {};

// Erasing moves the cursor back over rows the screen wrapped by itself; an
// editor that counts 80 columns to a row leaves characters behind on a
// narrower screen, or wipes the prompt on a wider one.
TEST_P(EditingAtAnyWidth, TheScreenShowsExactlyTheEntry) {
    const auto& [c, width] = GetParam();
    auto bursts = c.bursts;
    bursts.push_back("\r");
    KeyboardScreen console(bursts, width);
    console.printText(c.before);
    EXPECT_EQ(console.inputLine(PROMPT), c.entry);
    const Screen screen(console.output, width);
    const auto expected = rowsAt(c.before + SHOWN + shownAs(c.entry), width);
    EXPECT_EQ(withoutBlankEnd(screen.rows()), expected);
    EXPECT_EQ(screen.row(), static_cast<int>(expected.size()));
    EXPECT_EQ(screen.column(), 0);
}

const std::string FIRST_LINE(Console::WIDTH - 17, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, EditingAtAnyWidth,
    testing::Combine(
        testing::Values(
            NarrowCase{"EraseOnOneLine", "", {"prendi", "\x7f\x7f\x7f", "ndi"}, "prendi"},
            NarrowCase{"EraseBackOverTheBreak",
                       "",
                       {FIRST_LINE + "bc", "\x7f\x7f\x7f", "z"},
                       FIRST_LINE.substr(1) + "z"},
            NarrowCase{"EraseToTheBreakThenType",
                       "",
                       {FIRST_LINE + "bc", "\x7f\x7f", "d"},
                       FIRST_LINE + "d"},
            NarrowCase{"EscOverFourLines", "", {std::string(300, 'x'), "\x1b", "sud"}, "sud"},
            NarrowCase{"FullEntryErasedAndTypedAgain",
                       "",
                       {std::string(300, 'x'), "\x7f", "é"},
                       std::string(254, 'x') + "é"},
            NarrowCase{"ErasedPastEmpty", "", {"abc", "\x7f\x7f\x7f\x7f", "n"}, "n"},
            NarrowCase{"TabsAndAccents", "", {"a\tà\t\tè", "\x7f\x7f", "ì"}, "a\tà\tì"},
            NarrowCase{"PromptEndsOnTheEightiethColumn",
                       std::string(63, 'p'),
                       {"abc", "\x7f", "d"},
                       "abd"},
            NarrowCase{"PromptOnAShortLine", "Vuoi giocare ancora", {"sì", "\x1b", "no"}, "no"}),
        testing::Values(10, 17, 33, 40, 79, 80, 81, 132)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               std::to_string(std::get<1>(info.param));
    });

// ---- What the screen shows while the program waits ---------------------

TEST(TerminalEcho, EveryKeyIsOnTheScreenBeforeTheNextIsRead) {
    auto keys =
        std::make_unique<BurstSource>(std::vector<std::string>{"g", "u", "à", "\x7f", "\r"});
    auto& source = *keys;
    KeyboardScreen console(std::move(keys));
    std::vector<std::string> seen;
    source.beforeBurst = [&](std::size_t) {
        seen.push_back(Screen(console.output.substr(0, console.flushed)).rows().front());
    };
    console.inputLine(PROMPT);
    EXPECT_EQ(seen, (std::vector<std::string>{"Cosa devo fare ?", SHOWN + "g", SHOWN + "gu",
                                              SHOWN + "guà", SHOWN + "gu"}));
}

// What a shell writes while the program is stopped: its report, its prompt
// and the command that resumes the program.
const std::string SHELL_LINES = "\r\n[1]+  Stopped  bosco\r\n$ fg\r\nbosco\r\n";
const std::vector<std::string> SHELL_ROWS = {"[1]+  Stopped  bosco", "$ fg", "bosco"};

class TerminalResume : public testing::TestWithParam<int> {};

TEST_P(TerminalResume, ShowsThePromptAndTheEntryAgainBelowTheShell) {
    const int width = GetParam();
    const std::string typed(90, 'n');
    auto keys = std::make_unique<BurstSource>(
        std::vector<std::string>{typed, "ord", "\x7f\x7f", "\x1b[D", "e", "\r"});
    auto& source = *keys;
    KeyboardScreen console(std::move(keys), width);
    source.beforeBurst = [&](std::size_t burst) {
        if (burst == 1) {
            console.output += SHELL_LINES;
            console.showAgain();
        }
    };
    EXPECT_EQ(console.inputLine(PROMPT), typed + "e");
    auto expected = rowsAt(SHOWN + typed, width);
    expected.insert(expected.end(), SHELL_ROWS.begin(), SHELL_ROWS.end());
    for (const auto& row : rowsAt(SHOWN + typed + "e", width)) {
        expected.push_back(row);
    }
    EXPECT_EQ(withoutBlankEnd(Screen(console.output, width).rows()), expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, TerminalResume, testing::Values(30, 80));

// Stopped and resumed from outside, with nobody writing meanwhile: the line
// is written again over itself, not on a row of its own.
TEST(TerminalResume, WithNothingWrittenMeanwhileTheLineStaysOnItsRow) {
    const std::string typed = "guarda la pal";
    auto keys = std::make_unique<BurstSource>(std::vector<std::string>{typed, "a", "\r"});
    auto& source = *keys;
    KeyboardScreen console(std::move(keys));
    source.beforeBurst = [&](std::size_t burst) {
        if (burst == 1) {
            console.showAgain();
        }
    };
    EXPECT_EQ(console.inputLine(PROMPT), typed + "a");
    EXPECT_EQ(withoutBlankEnd(Screen(console.output).rows()),
              std::vector<std::string>{SHOWN + typed + "a"});
}

TEST(TerminalResume, AKeyPromptComesBackAsItWas) {
    auto keys = std::make_unique<BurstSource>(std::vector<std::string>{"x", " "});
    auto& source = *keys;
    KeyboardScreen console(std::move(keys));
    source.beforeBurst = [&](std::size_t burst) {
        if (burst == 1) {
            console.output += SHELL_LINES;
            console.showAgain();
        }
    };
    const std::string prompt = "- Premi <spazio> per continuare -";
    console.printText(prompt);
    EXPECT_EQ(console.readKey(), "x");
    EXPECT_EQ(console.readKey(), " ");
    auto expected = std::vector<std::string>{prompt};
    expected.insert(expected.end(), SHELL_ROWS.begin(), SHELL_ROWS.end());
    expected.push_back(prompt);
    EXPECT_EQ(Screen(console.output).rows(), expected);
    EXPECT_EQ(console.column(), static_cast<int>(prompt.size()));
}

// Reports the program stopped for ten seconds during its first read.
class StoppingSource : public ByteSource {
public:
    std::vector<std::optional<Clock::time_point>> deadlines;

    int nextByte(std::optional<Clock::time_point> deadline) override {
        deadlines.push_back(deadline);
        if (deadlines.size() == 1) {
            stopped_ += std::chrono::seconds(10);
            return 'x';
        }
        return TIMEOUT;
    }
    Clock::duration timeStopped() const override { return stopped_; }

private:
    Clock::duration stopped_{};
};

TEST(TerminalPause, TimeStoppedIsNotPartOfThePause) {
    auto stopping = std::make_unique<StoppingSource>();
    auto& source = *stopping;
    KeyboardScreen console(std::move(stopping));
    console.pause(1);
    ASSERT_EQ(source.deadlines.size(), 2u);
    ASSERT_TRUE(source.deadlines[0] && source.deadlines[1]);
    EXPECT_EQ(*source.deadlines[1] - *source.deadlines[0], std::chrono::seconds(10));
}

} // namespace
} // namespace bosco
