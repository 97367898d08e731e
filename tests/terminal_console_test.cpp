/*
 * Feeds scripted keys to the terminal console and checks the returned entry together with the
 * screen a person would see. BurstSource hands out bytes and timeouts, KeyboardScreen collects
 * what the console writes, and Screen replays that output into rows and a cursor position, so
 * tests compare rows of text instead of raw escape sequences. Further tests read a real pipe
 * through DescriptorSource. The last ones run the game itself inside a tmux server of their own
 * and poll its pane until the expected text appears, since nothing tells them when the game has
 * finished writing.
 */
#include "platform/posix/TerminalConsole.hpp"
#include "platform/posix/TerminalDevice.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace bosco {
namespace {

// Keys as a person types them: each burst arrives at once, and a pause longer
// than any escape sequence's gap separates one burst from the next.
class BurstSource : public ByteSource {
public:
    // Puts a GAP after each burst, the last one included: {"ab", "c"} is stored as a, b, GAP, c,
    // GAP. The cast to unsigned char keeps bytes such as 0xC3 positive, so that no byte of a
    // letter can equal GAP.
    explicit BurstSource(const std::vector<std::string>& bursts) {
        for (const auto& burst : bursts) {
            for (const char c : burst) {
                bytes_.push_back(static_cast<unsigned char>(c));
            }
            bytes_.push_back(GAP);
        }
    }

    // Called with its number as each burst is about to be read, and once
    // more, after the last, when the input is about to end.
    std::function<void(std::size_t)> beforeBurst;

    // No real time passes here: a deadline counts only by being present. A timed read that meets a
    // GAP returns TIMEOUT, while an untimed one steps over it into the next burst. With {"\x1b",
    // "["} a timed read after the ESC finds the GAP and times out, so the ESC stands alone; with
    // {"\x1b["} the same read returns the bracket.
    int nextByte(std::optional<Clock::time_point> deadline) override {
        if (atBurstStart_ && beforeBurst) {
            // Cleared first, so that the hook runs once for a burst and not again for its second
            // byte.
            atBurstStart_ = false;
            beforeBurst(burst_++);
        }
        // A loop rather than a single step, because an empty burst leaves two gaps in a row.
        while (!bytes_.empty()) {
            const int byte = bytes_.front();
            bytes_.pop_front();
            if (byte != GAP) {
                return byte;
            }
            atBurstStart_ = true;
            // The GAP is already taken out, so the next read starts the following burst and calls
            // the hook for it first.
            if (deadline) {
                return TIMEOUT;
            }
            // An untimed read goes on into the next burst within this same call, so the hook has
            // to run here as well; the check at the top has already been passed.
            if (beforeBurst) {
                atBurstStart_ = false;
                beforeBurst(burst_++);
            }
        }
        return END;
    }

private:
    // Lies outside 0 to 255, the values a byte can have in the queue.
    static constexpr int GAP = -100;
    std::deque<int> bytes_;
    bool atBurstStart_ = true;
    std::size_t burst_ = 0;
};

// A console whose terminal is a string. Writing and flushing are kept apart, so that a test can
// tell text that was merely written from text that has reached the screen.
class KeyboardScreen : public KeyboardConsole {
public:
    explicit KeyboardScreen(const std::vector<std::string>& bursts, int width = WIDTH)
        : KeyboardScreen(std::make_unique<BurstSource>(bursts), width) {}
    // Takes a source made by the test, which can keep a plain reference to it: the console owns
    // the object from here on, but its address stays the same.
    explicit KeyboardScreen(std::unique_ptr<ByteSource> source, int width = WIDTH)
        : KeyboardConsole(std::move(source)), width_(width) {}

    using KeyboardConsole::showAgain;

    // Public so that a test can append what another program would write to the same terminal,
    // without the console knowing of it.
    std::string output;
    // How much of the output has been flushed to the screen.
    std::size_t flushed = 0;

protected:
    void write(std::string_view bytes) override { output += bytes; }
    void flush() override { flushed = output.size(); }
    int screenWidth() const override { return width_; }

private:
    int width_;
};

// Just enough of a terminal to replay what the console writes: characters
// with the deferred wrap of the last column, CR LF for a line end, and the few
// cursor and erase sequences the line editor uses.
class Screen {
public:
    // Replays the bytes from an empty screen with the cursor in the top left corner. Each branch
    // removes what it has handled from the front, so the loop ends when the text is used up.
    explicit Screen(std::string_view bytes, int width = Console::WIDTH) : width_(width) {
        while (!bytes.empty()) {
            if (bytes.front() == '\x1b') {
                bytes.remove_prefix(control(bytes));
            } else if (bytes.front() == '\n') {
                // A line feed also returns to column 0 and cancels a pending wrap. Eighty
                // characters and a line end on an 80-column screen therefore leave the cursor on
                // row 1, not on row 2.
                bytes.remove_prefix(1);
                column_ = 0;
                ++row_;
                wrapPending_ = false;
            } else if (bytes.front() == '\r') {
                bytes.remove_prefix(1);
                column_ = 0;
                wrapPending_ = false;
            } else {
                // One cell takes a whole character, however many bytes it has: "à" is two bytes
                // and one column.
                const auto length = characterBytes(bytes);
                put(std::string(bytes.substr(0, length)));
                bytes.remove_prefix(length);
            }
        }
    }

    // Blanks at the end of a row are cut, since an erased cell and one that was not written look
    // the same; the prompt "Cosa devo fare ? " thus comes back without its last blank. For a row
    // of blanks the search gives npos, and npos + 1 wraps to 0, which leaves an empty string.
    std::vector<std::string> rows() const {
        std::vector<std::string> result;
        for (const auto& cells : cells_) {
            std::string text;
            for (const auto& cell : cells) {
                text += cell;
            }
            result.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        // The cursor may stand below the last row written to, as it does after Enter. Those rows
        // count as empty ones, and so the result has at least one row even for no output at all.
        while (static_cast<int>(result.size()) <= row_) {
            result.emplace_back();
        }
        return result;
    }
    int row() const { return row_; }
    int column() const { return column_; }

private:
    // Creates blank rows down to the one asked for. The reference holds until the next call that
    // adds a row, which may move the others.
    std::vector<std::string>& line(int row) {
        while (static_cast<int>(cells_.size()) <= row) {
            cells_.emplace_back(width_, " ");
        }
        return cells_[static_cast<std::size_t>(row)];
    }

    // The last column keeps the cursor until another character comes. On 80 columns the 80th
    // character goes to column 79 and sets wrapPending_; the 81st first moves to column 0 of the
    // next row.
    void put(const std::string& character) {
        if (wrapPending_) {
            column_ = 0;
            ++row_;
            wrapPending_ = false;
        }
        line(row_)[static_cast<std::size_t>(column_)] = character;
        if (column_ == width_ - 1) {
            wrapPending_ = true;
        } else {
            ++column_;
        }
    }

    // Carries out the sequence at the front and returns its length in bytes. For "\x1b[12A" end
    // stops at index 4, the parameter is "12", the cursor goes up 12 rows and the result is 5.
    std::size_t control(std::string_view bytes) {
        if (bytes.size() < 3 || bytes[1] != '[') {
            ADD_FAILURE() << "unexpected escape sequence";
            // Claiming all the bytes that are left ends the replay, so one unknown sequence gives
            // one failure and not a string of them.
            return bytes.size();
        }
        std::size_t end = 2;
        // Parameter bytes lie between 0x30 and 0x3F, which covers the digits; the first byte
        // outside that range names the command.
        while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) {
            ++end;
        }
        const auto parameter = bytes.substr(2, end - 2);
        // A missing number means 1 to the cursor movements but 0 to the erasing commands, hence
        // two values: "\x1b[A" goes up one row, and "\x1b[J" erases from the cursor onwards.
        const int given = parameter.empty() ? 0 : std::stoi(std::string(parameter));
        const int count = parameter.empty() ? 1 : given;
        // After a sequence the next character goes where the cursor stands, even if the row had
        // just been filled.
        wrapPending_ = false;
        switch (bytes[end]) {
        case 'A':
            row_ = std::max(0, row_ - count);
            break;
        case 'G':
            // Columns are counted from 1 in the sequence and from 0 here, so "\x1b[18G" gives
            // column 17, the first one after the prompt.
            column_ = count - 1;
            break;
        case 'K':
            clearRow(row_, column_);
            break;
        case 'J':
            // Parameter 2 wipes the whole screen and leaves the cursor where it is; without it the
            // erase runs from the cursor to the end of the screen.
            if (given == 2) {
                cells_.clear();
                break;
            }
            clearRow(row_, column_);
            // Stops at the rows that exist, since those further down are blank anyway.
            for (int row = row_ + 1; row < static_cast<int>(cells_.size()); ++row) {
                clearRow(row, 0);
            }
            break;
        case 'H':
            // Goes to the top left corner whatever the parameter says.
            row_ = 0;
            column_ = 0;
            break;
        default:
            ADD_FAILURE() << "unexpected escape sequence ending in " << bytes[end];
        }
        return end + 1;
    }

    // The cell at from is erased too, as the terminal erases the one under the cursor.
    void clearRow(int row, int from) {
        for (int c = from; c < width_; ++c) {
            line(row)[static_cast<std::size_t>(c)] = " ";
        }
    }

    int width_;
    std::vector<std::vector<std::string>> cells_;
    int row_ = 0;
    int column_ = 0;
    // True while the cursor rests on a last column that has just been filled. It is what tells a
    // full row from one with a single cell left, as column_ is width_ - 1 in both.
    bool wrapPending_ = false;
};

// Collects keys until the decoder returns none, which it does at the end of the input.
std::vector<std::string> decodeAll(const std::vector<std::string>& bursts) {
    BurstSource source(bursts);
    KeyDecoder decoder(source);
    std::vector<std::string> keys;
    while (auto key = decoder.nextKey()) {
        keys.push_back(*key);
    }
    return keys;
}

struct DecodeCase {
    const char* name;
    std::vector<std::string> bursts;
    std::vector<std::string> keys;
};

// GoogleTest calls this to print a parameter; with it a failure shows the name of the case instead
// of a dump of the object's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(TerminalDecoding, SplitsBytesIntoKeys) {
    EXPECT_EQ(decodeAll(GetParam().bursts), GetParam().keys);
}

// Where one burst ends and the next begins decides the result: ESC and "a" together are one key,
// ESC and "[" with a pause between them are two. A byte that cannot continue what came before
// starts a key of its own, so 0xC3, the lead of a two-byte letter, followed by "a" gives two keys.
// The literals are split after some hex escapes because a following "a" or "b" would be read as
// one more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalDecoding,
    testing::Values(DecodeCase{"LettersOfAnyLengthAreOneKeyEach", {"aà€😀"}, {"a", "à", "€", "😀"}},
                    DecodeCase{"ArrowsAndFunctionKeys",
                               {"\x1b[A\x1bOD\x1bOP\x1b[11~\x1b[15;2~\x1b[[A"},
                               {"\x1b[A", "\x1bOD", "\x1bOP", "\x1b[11~", "\x1b[15;2~", "\x1b[[A"}},
                    DecodeCase{"LoneEscBeforeALetter", {"\x1b", "["}, {"\x1b", "["}},
                    DecodeCase{"AltLetterIsOneKey",
                               {"\x1b"
                                "a",
                                "b"},
                               {"\x1b"
                                "a",
                                "b"}},
                    DecodeCase{"EscAtTheEndOfInput", {"x\x1b"}, {"x", "\x1b"}},
                    DecodeCase{"SequenceCutByAControlByte", {"\x1b[1\ra"}, {"\x1b[1", "\r", "a"}},
                    DecodeCase{"SequenceCutByAPause", {"\x1b[", "A"}, {"\x1b[", "A"}},
                    DecodeCase{"BrokenLetterGivesUpItsNextByte",
                               {"\xc3"
                                "a\xe2\x82",
                                "b"},
                               {"\xc3", "a", "\xe2\x82", "b"}},
                    DecodeCase{
                        "ControlBytesAreKeys", {"\x03\x04\x7f\r"}, {"\x03", "\x04", "\x7f", "\r"}}),
    [](const auto& info) { return info.param.name; });

// Fifteen columns, to which the console adds "? ", so an entry starts after 17. PROMPT has to stay
// above SHOWN, which is built from it when the program starts.
const std::string PROMPT = "Cosa devo fare ";
const std::string SHOWN = PROMPT + "? ";

// An entry as the screen shows it: a tab is one blank.
std::string shownAs(std::string text) {
    // One byte is replaced by one byte, so the text keeps its length and its columns.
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
    // The Enter is a burst of its own, so it is read after a pause and cannot become part of an
    // escape sequence at the end of a case.
    auto bursts = GetParam().bursts;
    bursts.push_back("\r");
    KeyboardScreen console(bursts);
    EXPECT_EQ(console.inputLine(PROMPT), GetParam().entry);
    const Screen screen(console.output);
    // The empty second row is where the cursor stands after Enter.
    EXPECT_EQ(screen.rows(), (std::vector<std::string>{SHOWN + shownAs(GetParam().entry), ""}));
    EXPECT_EQ(screen.column(), 0);
    // The console counts columns for itself; its count has to agree with the one the replay
    // arrives at.
    EXPECT_EQ(console.column(), 0);
}

// The left arrow erases just as Backspace does, so "abc", two arrows and "e" give "ae". A tab is
// one character of the entry: two Backspaces after "a\t\tb" take the "b" and one tab. The bytes C2
// 85 are a control character of two bytes, which has to be ignored like the one-byte 0x01.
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
    // All the letters are alike, so cutting the first "a" gives the same text as erasing the last:
    // 62 of them and the "z" fill the 63 columns.
    EXPECT_EQ(entry, first.substr(1) + "z");
    const Screen screen(console.output);
    // The first row is full, and Enter must still leave one empty row below it, not two.
    EXPECT_EQ(screen.rows(), (std::vector<std::string>{SHOWN + entry, ""}));
}

TEST(TerminalEditingAcrossLines, BackspaceStopsOnTheEightiethColumnAbove) {
    const std::string first(FIRST_LINE_ROOM, 'a');
    // After the erase the cursor stands on the full line above; the next
    // character must open a new line again, not overwrite the last "a".
    KeyboardScreen console({first + "bc", "\x7f\x7f", "d", "\r"});
    // The two Backspaces take "c" and "b", which leaves exactly the 63 letters of the first line.
    EXPECT_EQ(console.inputLine(PROMPT), first + "d");
    const Screen screen(console.output);
    EXPECT_EQ(screen.rows(), (std::vector<std::string>{SHOWN + first, "d", ""}));
}

// The entry is cut at its limit without an error: of 300 letters typed, the last 45 are dropped
// and Enter still returns the rest.
TEST(TerminalEditingAcrossLines, EntryStopsAt255CharactersAndEscClearsEveryLine) {
    const std::string letters(300, 'x');
    KeyboardScreen console({letters, "\r"});
    EXPECT_EQ(console.inputLine(PROMPT), std::string(Console::MAX_ENTRY, 'x'));
    // 17 + 255 columns: three full lines and 32 columns of a fourth.
    const Screen full(console.output);
    const auto rows = full.rows();
    // Four rows of text and the empty one below them. An ASSERT, because the lines that follow
    // index into the rows.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], SHOWN + std::string(FIRST_LINE_ROOM, 'x'));
    EXPECT_EQ(rows[1], std::string(80, 'x'));
    EXPECT_EQ(rows[2], std::string(80, 'x'));
    EXPECT_EQ(rows[3], std::string(32, 'x'));

    // Full entries still erase, and accept a character again afterwards.
    KeyboardScreen erased({letters, "\x7f", "é", "\x1b", "sud", "\r"});
    EXPECT_EQ(erased.inputLine(PROMPT), "sud");
    // The letters once reached four rows. The replay keeps the three lower ones as blanks, so the
    // list shows that ESC wiped each of them; the cursor itself is on the second.
    EXPECT_EQ(Screen(erased.output).rows(), (std::vector<std::string>{SHOWN + "sud", "", "", ""}));
}

TEST(TerminalEditingAcrossLines, AccentedLettersTakeOneColumn) {
    // 63 accented letters fill the first line exactly; the 64th breaks it.
    std::string letters;
    // The loop includes its upper bound and so adds 64 letters, one more than the first line has
    // room for.
    for (int i = 0; i <= FIRST_LINE_ROOM; ++i) {
        letters += "è";
    }
    KeyboardScreen console({letters, "\x7f", "\r"});
    console.inputLine(PROMPT);
    const auto rows = Screen(console.output).rows();
    // The second row is the one the 64th letter had opened, now empty, with the cursor on it after
    // Enter.
    ASSERT_EQ(rows.size(), 2u);
    // Seventeen columns of prompt and 63 letters; counted in bytes the row would be longer, as
    // each "è" takes two.
    EXPECT_EQ(characterCount(rows[0]), 80u);
}

struct EndCase {
    const char* name;
    bool readsKey; // readKey rather than inputLine
    std::vector<std::string> bursts;
    // 0 for Ctrl-D and for the end of the input, 130 for Ctrl-C: the shell's 128 plus the signal
    // number, 2 for SIGINT.
    int status;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalEnding : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalEnding, EndsTheProgramWithTheLineEnded) {
    const auto& c = GetParam();
    KeyboardScreen console(c.bursts);
    // Leaves the cursor in the middle of a line, so the checks for column 0 and a final line end
    // have something to prove.
    console.printText("Premi la barra");
    try {
        if (c.readsKey) {
            console.readKey();
        } else {
            console.inputLine(PROMPT);
        }
        // FAIL returns from the test, so the two checks at the end are reached only when
        // ProgramEnd was caught.
        FAIL() << "the program went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, c.status);
    }
    EXPECT_EQ(console.column(), 0);
    EXPECT_EQ(console.output.back(), '\n');
}

// An entry typed and then erased counts as empty, so Ctrl-D ends the program there, while inside
// "ab" it is ignored. The end of the input does end the program with "ab" still unfinished, and
// the letters are lost.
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
    // Exactly as many reads as there are keys, since one more would meet the end of the input and
    // throw ProgramEnd.
    for (int i = 0; i < 6; ++i) {
        keys.push_back(console.readKey());
    }
    // A line feed comes back as "\r", so callers have one value to compare for Enter.
    EXPECT_EQ(keys, (std::vector<std::string>{"\x1b[A", "\x1bOP", "\x1b", "è", "\r", " "}));
    EXPECT_EQ(console.output, "");
}

TEST(TerminalPause, DropsWhatIsTypedMeanwhileButNotCtrlC) {
    // The gap after the first burst answers the pause's timed read with TIMEOUT, which stands for
    // the pause running out; what came before it is dropped and "a" is left for readKey.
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

// The rows a screen `width` columns wide shows for a text that the console
// breaks after the 80th column and the screen wraps again at its own edge.
std::vector<std::string> rowsAt(std::string_view text, int width) {
    // Breaks twice: into lines of 80 characters, as the console does, and each line into rows of
    // the screen's width. A text of 97 characters on 30 columns gives lines of 80 and 17, and so
    // rows of 30, 30, 20 and 17. On a screen wider than 80 the lines stay at 80. An empty text
    // gives no rows, and a full last line adds no empty one.
    std::vector<std::string> rows;
    std::size_t count = characterCount(text);
    while (count > 0) {
        auto line = text.substr(0, prefixBytes(text, Console::WIDTH));
        text.remove_prefix(line.size());
        count -= characterCount(line);
        while (!line.empty()) {
            const auto row = line.substr(0, prefixBytes(line, static_cast<std::size_t>(width)));
            line.remove_prefix(row.size());
            // Cut at the end just as Screen::rows does, or the two lists would differ in blanks
            // nobody can see.
            rows.emplace_back(row.substr(0, row.find_last_not_of(' ') + 1));
        }
    }
    return rows;
}

// Removes empty rows at the end, such as those an erase has wiped or the one the cursor waits on.
// Empty rows between others stay, as they are part of what is shown.
std::vector<std::string> withoutBlankEnd(std::vector<std::string> rows) {
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

// Each case runs at several widths, so it gives no rows of its own; the test works them out with
// rowsAt from the text ahead of the prompt, the prompt and the entry.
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
    // The console and the replay must be given the same width: the one decides how far to move the
    // cursor, the other where the text wraps.
    KeyboardScreen console(bursts, width);
    console.printText(c.before);
    EXPECT_EQ(console.inputLine(PROMPT), c.entry);
    const Screen screen(console.output, width);
    const auto expected = rowsAt(c.before + SHOWN + shownAs(c.entry), width);
    EXPECT_EQ(withoutBlankEnd(screen.rows()), expected);
    // The rows count from 0, so the number of rows of text is also the number of the row just
    // below them, where Enter should have put the cursor.
    EXPECT_EQ(screen.row(), static_cast<int>(expected.size()));
    EXPECT_EQ(screen.column(), 0);
}

// Sixty-three letters, which fill the line after the prompt up to its 80th column.
const std::string FIRST_LINE(Console::WIDTH - 17, 'a');

// Nine cases at eight widths make 72 tests. The widths include 17, which the prompt fills exactly,
// 10 and 40, which divide the console's line evenly, and both neighbours of 80. The full entry
// with its last "x" replaced by "é" has 255 characters but 256 bytes, so the limit has to count
// characters. With 63 letters printed ahead, the prompt itself ends on column 80 and the entry
// starts on a new line.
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
        // Test names must be unique, so the width is added to the name of the case, as in
        // EscOverFourLines_33.
        return std::string(std::get<0>(info.param).name) + "_" +
               std::to_string(std::get<1>(info.param));
    });

// ---- What the screen shows while the program waits ---------------------

TEST(TerminalEcho, EveryKeyIsOnTheScreenBeforeTheNextIsRead) {
    auto keys =
        std::make_unique<BurstSource>(std::vector<std::string>{"g", "u", "à", "\x7f", "\r"});
    // Taken before the move, which hands over the pointer but leaves the object where it is.
    auto& source = *keys;
    KeyboardScreen console(std::move(keys));
    std::vector<std::string> seen;
    source.beforeBurst = [&](std::size_t) {
        // Replays just the flushed part, as the hook runs while the console is asking for the next
        // key: an echo that was written but not flushed would be missing here. Taking the first
        // row needs no check, since rows() returns at least one.
        seen.push_back(Screen(console.output.substr(0, console.flushed)).rows().front());
    };
    console.inputLine(PROMPT);
    // Five pictures for five bursts, each taken before its burst is read: the first shows the bare
    // prompt, the last the entry after the Backspace and before the Enter.
    EXPECT_EQ(seen, (std::vector<std::string>{"Cosa devo fare ?", SHOWN + "g", SHOWN + "gu",
                                              SHOWN + "guà", SHOWN + "gu"}));
}

// What a shell writes while the program is stopped: its report, its prompt
// and the command that resumes the program.
const std::string SHELL_LINES = "\r\n[1]+  Stopped  bosco\r\n$ fg\r\nbosco\r\n";
// SHELL_LINES as rows. The line end it begins with closes the line the game was stopped on and so
// adds no row here.
const std::vector<std::string> SHELL_ROWS = {"[1]+  Stopped  bosco", "$ fg", "bosco"};

class TerminalResume : public testing::TestWithParam<int> {};

// With the prompt the 90 letters take 107 columns: rows of 80 and 27 on the wide screen, and of
// 30, 30, 20 and 27 on the narrow one. The keys after the stop check that the console still knows
// where it is: "ord" less two letters leaves "o", the arrow erases that, and "e" is added.
TEST_P(TerminalResume, ShowsThePromptAndTheEntryAgainBelowTheShell) {
    const int width = GetParam();
    const std::string typed(90, 'n');
    auto keys = std::make_unique<BurstSource>(
        std::vector<std::string>{typed, "ord", "\x7f\x7f", "\x1b[D", "e", "\r"});
    auto& source = *keys;
    KeyboardScreen console(std::move(keys), width);
    source.beforeBurst = [&](std::size_t burst) {
        // At this point the first burst has been read and echoed and the second has not, so the
        // stop falls in the middle of an entry.
        if (burst == 1) {
            // Added behind the console's back, as a shell would do it. The console learns of it
            // through showAgain and has to start afresh at the cursor, not go back up to its old
            // rows.
            console.output += SHELL_LINES;
            console.showAgain();
        }
    };
    EXPECT_EQ(console.inputLine(PROMPT), typed + "e");
    auto expected = rowsAt(SHOWN + typed, width);
    expected.insert(expected.end(), SHELL_ROWS.begin(), SHELL_ROWS.end());
    // The old rows stay above the shell's, and the prompt with the whole entry comes once more
    // below; an editor that returned to its first position would overwrite the shell's rows
    // instead.
    for (const auto& row : rowsAt(SHOWN + typed + "e", width)) {
        expected.push_back(row);
    }
    EXPECT_EQ(withoutBlankEnd(Screen(console.output, width).rows()), expected);
}

// One width at which the screen itself wraps the 80-column lines, and one at which it does not.
INSTANTIATE_TEST_SUITE_P(Widths, TerminalResume, testing::Values(30, 80));

// Here the line to be restored was printed with printText and belongs to no entry; the console
// must remember it all the same and put the cursor back at its end.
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
    // The first key is read before the stop; the hook then runs inside the second readKey.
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
            // The stop is reported during a read that also returns a byte, so the pause has to
            // notice it without having been given a timeout.
            stopped_ += std::chrono::seconds(10);
            return 'x';
        }
        return TIMEOUT;
    }
    Clock::duration timeStopped() const override { return stopped_; }

private:
    Clock::duration stopped_{};
};

// The pause reads twice, once for the "x" it drops and once for the TIMEOUT that ends it. The
// second deadline must be exactly the first plus the ten seconds, which holds only if it is moved
// by the time stopped and not worked out anew from the current time.
TEST(TerminalPause, TimeStoppedIsNotPartOfThePause) {
    auto stopping = std::make_unique<StoppingSource>();
    auto& source = *stopping;
    KeyboardScreen console(std::move(stopping));
    console.pause(1);
    // Checked first, as the lines below use both deadlines and the values in them.
    ASSERT_EQ(source.deadlines.size(), 2u);
    ASSERT_TRUE(source.deadlines[0] && source.deadlines[1]);
    EXPECT_EQ(*source.deadlines[1] - *source.deadlines[0], std::chrono::seconds(10));
}

// ---- The keyboard of a descriptor ------------------------------------------

class DescriptorKeyboard : public testing::Test {
protected:
    // One pipe carries the keys; the other carries a byte for each signal, as a signal handler
    // would write it.
    void SetUp() override {
        ASSERT_EQ(pipe(input_), 0);
        ASSERT_EQ(pipe(notes_), 0);
        // Lets the loop in source() stop: once the notes are used up, read returns -1 at once
        // instead of waiting for another.
        fcntl(notes_[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        // A descriptor of -1 was closed by hangUp or not opened at all, as when SetUp fails
        // halfway.
        for (const int fd : {input_[0], input_[1], notes_[0], notes_[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // A source that reads the input pipe; each note it is woken for stands
    // for a stop of `stop`.
    DescriptorSource source(std::chrono::milliseconds stop) {
        // The callback works on the fixture through this, so a source must not outlive its test.
        // It takes all waiting notes in one go, counts them, and answers with the length of the
        // stop, however many there were.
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
    void hangUp() {
        // With the one write end closed, the reader sees the end of the input once the bytes still
        // in the pipe have been read.
        close(input_[1]);
        // Marks the descriptor as closed, so that TearDown does not close the same number a second
        // time.
        input_[1] = -1;
    }

    int input_[2] = {-1, -1};
    int notes_[2] = {-1, -1};
    int attended_ = 0;
};

TEST_F(DescriptorKeyboard, ASignalLosesNoKey) {
    auto keyboard = source(std::chrono::milliseconds(0));
    // The note and both keys are waiting before the first read, so that read has to attend to the
    // signal and still return "a".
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
    // Nothing is typed. The deadline of 20 ms is put off by the 300 ms the callback reports, so
    // the read must last at least 320 ms. The stop itself is only claimed: the callback returns at
    // once, and the whole wait is spent in the read.
    EXPECT_EQ(keyboard.nextByte(start + std::chrono::milliseconds(20)), ByteSource::TIMEOUT);
    EXPECT_GE(ByteSource::Clock::now() - start, std::chrono::milliseconds(320));
    EXPECT_EQ(keyboard.timeStopped(), std::chrono::milliseconds(300));
}

TEST_F(DescriptorKeyboard, WaitingForAKeyEndsAtASignalOrAKey) {
    auto keyboard = source(std::chrono::milliseconds(0));
    note();
    // False says that the wait ended at a signal with no key there yet, which gives the caller a
    // chance to react before it waits again.
    EXPECT_FALSE(keyboard.waitForByte());
    type("x");
    EXPECT_TRUE(keyboard.waitForByte());
    // The wait must leave the byte in place for the read that follows.
    EXPECT_EQ(keyboard.nextByte(std::nullopt), 'x');
}

// ---- Through a real terminal -------------------------------------------

std::string run(const std::string& command) {
    // Returns what the command writes to its standard output. The exit status is dropped, and when
    // no shell can be started the result is an empty string.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, count);
        }
        pclose(pipe);
    }
    return output;
}

std::string readFile(const std::filesystem::path& path) {
    // A file that is not there reads as empty text.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hasFlag(const std::string& stty, const std::string& flag) {
    // The flag must be a whole word: stty writes a setting that is off as "-echo", and "echoe" is
    // a different one, so a plain search for "echo" would find it in both.
    return std::regex_search(stty, std::regex("(^|\\s)" + flag + "(\\s|$)"));
}

// A null key selects the signal; otherwise signal is not used.
struct WayOut {
    const char* name;
    const char* key; // sent through the keyboard, or else
    int signal;      // sent to the program
    int status;      // as the shell reports it
    int width = Console::WIDTH;
};

void PrintTo(const WayOut& c, std::ostream* os) {
    *os << c.name;
}

// Gives each test a tmux server and a directory of its own. Nothing tells a test when the game has
// written something, so each step sends keys and then polls the pane with waitFor.
class TmuxFixture : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
        // The process number and the test name keep tests that run side by side on separate
        // servers. Hashing makes the name short and removes the slash in the names of
        // parameterized tests, which a file name could not hold.
        const auto id = std::to_string(getpid()) + "-" +
                        testing::UnitTest::GetInstance()->current_test_info()->name();
        socket_ = "bosco-test-" + std::to_string(std::hash<std::string>{}(id));
        directory_ = std::filesystem::temp_directory_path() / socket_;
        std::filesystem::create_directories(directory_);
    }

    void TearDown() override {
        // TearDown also runs after a skip, when there is neither a server nor a directory.
        // Otherwise the server goes first, so that nothing running in it still uses the directory
        // while it is removed.
        if (!socket_.empty()) {
            tmux("kill-server 2>/dev/null");
            std::filesystem::remove_all(directory_);
        }
    }

    std::string tmux(const std::string& arguments) {
        // The empty configuration keeps a user's own tmux settings out of the tests, and -L
        // selects the test's own server.
        return run("tmux -f /dev/null -L " + socket_ + " " + arguments);
    }

    // Tries the condition about every 50 ms until it holds or the time is up. It may run many
    // times, which the test of the ways out uses to send its key again on each try.
    template <typename Condition> bool waitFor(Condition condition, int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void start(const std::string& command, int width) {
        // The command stands in double quotes for the shell that starts tmux, so it may contain
        // single quotes but no double ones.
        tmux("new-session -d -s game -x " + std::to_string(width) + " -y 24 \"" + command + "\"");
    }
    // The command that runs the game and leaves its pid in the file "pid".
    std::string game() const {
        // The script writes down its own process number and then execs the game, which keeps that
        // number; a game started as a child would have another.
        const auto script = directory_ / "game.sh";
        std::ofstream(script) << "echo $$ > '" << (directory_ / "pid").string()
                              << "'\nexec '" BOSCO_BINARY "'\n";
        return "sh " + script.string();
    }
    // Needs the game to be running: before that the file may be missing, and stoi throws on empty
    // text.
    int gamePid() const { return std::stoi(readFile(directory_ / "pid")); }
    void keys(const std::string& arguments) { tmux("send-keys -t game " + arguments); }
    // With -l the text is sent letter by letter, so that a word such as Enter is not taken for the
    // key of that name. It is wrapped in single quotes and must not contain one.
    void type(const std::string& text) { keys("-l '" + text + "'"); }
    // Returns once the program's terminal has the new size: tmux rewraps its
    // screen at once but may tell the terminal a little later.
    void resize(int width) {
        tmux("resize-window -t game -x " + std::to_string(width) + " -y 24");
        auto device = tmux("display-message -p -t game '#{pane_tty}'");
        // The line end tmux prints after the device name would cut the stty command in two.
        device.erase(device.find_last_not_of('\n') + 1);
        EXPECT_TRUE(waitFor([&] {
            return run("stty -F " + device + " size 2>/dev/null") ==
                   "24 " + std::to_string(width) + "\n";
        })) << "the terminal is not "
            << width << " columns wide";
    }

    // The rows of the pane, without the blank ones below the last text.
    std::vector<std::string> rows() {
        return withoutBlankEnd(linesOf(tmux("capture-pane -p -t game 2>/dev/null")));
    }
    // Compares whole rows, so a text that is just part of a longer row is not found.
    bool shows(const std::string& text) {
        const auto now = rows();
        return std::find(now.begin(), now.end(), text) != now.end();
    }
    bool endsWith(const std::vector<std::string>& last) {
        const auto now = rows();
        // The size is checked first, or the iterator would go back past the first row.
        return now.size() >= last.size() &&
               std::equal(last.begin(), last.end(), now.end() - static_cast<long>(last.size()));
    }
    std::string screen() {
        std::string text;
        for (const auto& row : rows()) {
            text += row + "\n";
        }
        return text;
    }
    // Through the two pauses of the title to the first command.
    void toTheFirstCommand() {
        // Each Space is sent once its prompt is on the screen, since a key typed during a pause is
        // dropped. A failed ASSERT here leaves this function and not the test that called it.
        ASSERT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); }, 10))
            << screen();
        keys("Space");
        ASSERT_TRUE(waitFor([&] { return shows("Un rumore ti riscuote."); })) << screen();
        keys("Space");
        ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    }

    std::string socket_;
    std::filesystem::path directory_;
};

class TerminalThroughTmux : public TmuxFixture, public testing::WithParamInterface<WayOut> {};

TEST_P(TerminalThroughTmux, TheProgramEndsAndTheTerminalIsItselfAgain) {
    const auto& way = GetParam();
    const auto pid = directory_ / "pid";
    const auto status = directory_ / "status";
    const auto stty = directory_ / "stty";
    // The outer shell has to outlive the program to note its status, so an inner one is replaced
    // by it. The "sh" after the quoted command becomes $0 there, which makes the pid file $1 and
    // the program $2.
    const auto script = directory_ / "run.sh";
    // The program keeps the pid of the shell that execs it; the status file
    // appears last, once the settings have been taken.
    std::ofstream(script) << "sh -c 'echo $$ > \"$1\"; exec \"$2\"' sh '" << pid.string()
                          << "' '" BOSCO_BINARY "'\n"
                          << "echo $? > '" << status.string() << ".tmp'\n"
                          << "stty -a > '" << stty.string() << "'\n"
                          << "mv '" << status.string() << ".tmp' '" << status.string() << "'\n";
    tmux("new-session -d -s game -x " + std::to_string(way.width) + " -y 24 'sh " +
         script.string() + "'");

    std::string screen;
    // Waits for a text that the game itself prints, so that the key or signal reaches the running
    // game and not the shell before it. The pid file was written before the exec and is therefore
    // there by then.
    EXPECT_TRUE(waitFor([&] {
        screen = tmux("capture-pane -p -t game 2>/dev/null");
        return screen.find("Un attimo di pazienza...") != std::string::npos ||
               screen.find("BOSCO") != std::string::npos ||
               screen.find("troppo stretta") != std::string::npos;
    })) << screen;

    if (way.key == nullptr) {
        kill(std::stoi(readFile(pid)), way.signal);
    }
    // A key is sent again and again: one typed during a pause is dropped,
    // and only a read takes it.
    EXPECT_TRUE(waitFor([&] {
        if (way.key != nullptr) {
            tmux(std::string("send-keys -t game ") + way.key + " 2>/dev/null");
        }
        return std::filesystem::exists(status);
    })) << "the program is still running";

    // The shell's form for a signal is 128 plus its number, so SIGTERM, 15, is reported as 143 and
    // SIGHUP, 1, as 129.
    EXPECT_EQ(readFile(status), std::to_string(way.status) + "\n");
    const auto settings = readFile(stty);
    // Line-wise input, echo, the signal keys and Enter as a line feed: with these off, the shell
    // the user comes back to would no longer take typed lines as usual.
    for (const char* flag : {"icanon", "echo", "isig", "icrnl"}) {
        EXPECT_TRUE(hasFlag(settings, flag)) << flag << " is off:\n" << settings;
    }
}

// At 60 columns the game is still asking for a wider window, so the last two cases leave from that
// wait and not from the title.
INSTANTIATE_TEST_SUITE_P(Ways, TerminalThroughTmux,
                         testing::Values(WayOut{"CtrlC", "C-c", 0, KeyboardConsole::INTERRUPTED},
                                         WayOut{"CtrlD", "C-d", 0, 0},
                                         WayOut{"Sigterm", nullptr, SIGTERM, 128 + SIGTERM},
                                         WayOut{"Sighup", nullptr, SIGHUP, 128 + SIGHUP},
                                         WayOut{"CtrlCInANarrowWindow", "C-c", 0,
                                                KeyboardConsole::INTERRUPTED, 60},
                                         WayOut{"CtrlDInANarrowWindow", "C-d", 0, 0, 60}),
                         [](const auto& info) { return info.param.name; });

// One complete row of the message, because shows() compares whole rows.
const char* const NARROW_LINE = "allargala ad almeno 80 colonne,";

// No key is sent in this test, so it must be the new width alone that lets the game go on to its
// title.
TEST_F(TmuxFixture, ANarrowWindowIsNamedAndTheGameStartsOnceItIsWide) {
    start(game(), 60);
    ASSERT_TRUE(waitFor([&] { return shows(NARROW_LINE); })) << screen();
    EXPECT_FALSE(shows("- Premi <spazio> per continuare -"));
    resize(70); // still too narrow
    resize(80);
    EXPECT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); })) << screen();
}

TEST_F(TmuxFixture, InANarrowWindowAKeyPlaysAnywayAndAnswersNothingElse) {
    start(game(), 60);
    ASSERT_TRUE(waitFor([&] { return shows(NARROW_LINE); })) << screen();
    keys("Space");
    ASSERT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); })) << screen();
    // Had the space gone on to the title's pause, the story would go on by
    // itself at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(shows("Un rumore ti riscuote.")) << screen();
    // This second Space shows that the title's pause was still waiting for a key of its own.
    keys("Space");
    EXPECT_TRUE(waitFor([&] { return shows("Un rumore ti riscuote."); })) << screen();
}

TEST_F(TmuxFixture, SuspendedFromAShellTheGameGoesOnWhereItStood) {
    if (std::system("command -v bash >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "bash is not installed";
    }
    // A fixed prompt gives endsWith a row to look for. The options keep the user's startup files
    // out, and the history goes to /dev/null. The shell is interactive because the test needs its
    // job control for the suspend key and fg.
    start("env PS1='SHELL> ' HISTFILE=/dev/null bash --norc --noprofile -i", 80);
    ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
    type(game());
    keys("Enter");
    toTheFirstCommand();
    // Left without an Enter, so that the stop falls inside an entry.
    type("guarda");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();

    // The suspend key: the shell is back, with the terminal as it keeps it.
    keys("C-z");
    ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
    const auto stty = directory_ / "stty";
    // The word is printed after stty has finished, so the file is complete once a row holds just
    // that word; the row with the typed command is longer and does not match.
    type("stty -a > " + stty.string() + "; echo SETTINGS-TAKEN");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return shows("SETTINGS-TAKEN"); })) << screen();
    const auto settings = readFile(stty);
    for (const char* flag : {"icanon", "echo", "isig", "icrnl"}) {
        EXPECT_TRUE(hasFlag(settings, flag)) << flag << " is off:\n" << settings;
    }

    // Brought back, the game shows its prompt and the entry on a line of
    // their own and takes the keyboard again.
    type("fg");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    const auto now = rows();
    // Searches from the bottom for the row with the fg command. Not rend means it was found; not
    // rbegin means that something stands below it, so the game did not write its prompt onto the
    // shell's own line.
    const auto resumedAt = std::find(now.rbegin(), now.rend(), "SHELL> fg");
    EXPECT_TRUE(resumedAt != now.rend() && resumedAt != now.rbegin()) << screen();
    // Eight characters and then eight Backspaces: back at "guarda", the editor has counted right
    // from the place where the entry was shown again.
    type(" la pala");
    keys("BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ? guarda"}); })) << screen();
    keys("Enter");
    ASSERT_TRUE(waitFor([&] {
        // Both are asked for: a new prompt at the bottom, and further up the finished entry, still
        // as it was typed.
        const auto now = rows();
        return now.size() >= 2 && now.back() == "Cosa devo fare ?" &&
               std::find(now.begin(), now.end(), "Cosa devo fare ? guarda") != now.end();
    })) << screen();

    // A stop sent from outside does the same.
    kill(gamePid(), SIGTSTP);
    ASSERT_TRUE(waitFor([&] { return endsWith({"SHELL>"}); })) << screen();
    type("fg");
    keys("Enter");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    type("nord");
    keys("Enter");
    EXPECT_TRUE(waitFor([&] { return shows("Sei ad un bivio."); })) << screen();
}

TEST_F(TmuxFixture, AResizeDuringPlayBreaksNothing) {
    start(game(), 80);
    ASSERT_TRUE(waitFor([&] { return shows("- Premi <spazio> per continuare -"); }, 10))
        << screen();
    // While the game waits at a pause prompt.
    resize(40);
    resize(80);
    toTheFirstCommand();

    // The whole entry and what stands above it: a rewrite from the wrong row
    // leaves rows of the old entry above the new one.
    const auto entryRows = [](const std::string& entry, int width) {
        // The rows above the entry are part of the comparison, up to the last line of the
        // description and the two empty rows after it.
        std::vector<std::string> expected = {"Sei in un bosco sconosciuto.", "", ""};
        for (const auto& row : rowsAt(SHOWN + entry, width)) {
            expected.push_back(row);
        }
        return expected;
    };
    std::string typed;
    for (int i = 0; i < 90; ++i) {
        // The letters run through the alphabet, so a row that is repeated, lost or shifted differs
        // from its neighbours, which a run of one letter would hide.
        typed += static_cast<char>('a' + i % 26);
    }
    type(typed);
    ASSERT_TRUE(waitFor([&] { return endsWith(entryRows(typed, 80)); })) << screen();
    resize(33);
    keys("BSpace BSpace BSpace");
    // Follows the three Backspaces. With the prompt 104 columns are left, lines of 80 and 24,
    // which on 33 columns make rows of 33, 33, 14 and 24.
    typed.resize(87);
    ASSERT_TRUE(waitFor([&] { return endsWith(entryRows(typed, 33)); })) << screen();
    resize(57);
    type("XY");
    keys("BSpace");
    // The "Y" is erased again, so 105 columns remain: rows of 57, 23 and 25.
    ASSERT_TRUE(waitFor([&] { return endsWith(entryRows(typed + "X", 57)); })) << screen();
    resize(80);
    // The entry was last written at 57 columns; ESC has to find and clear all its rows at 80.
    keys("Escape");
    ASSERT_TRUE(waitFor([&] { return endsWith({"Cosa devo fare ?"}); })) << screen();
    // A command after all the resizing shows that the game still reads and answers.
    type("nord");
    keys("Enter");
    EXPECT_TRUE(waitFor([&] { return shows("Sei ad un bivio."); })) << screen();
}

} // namespace
} // namespace bosco
