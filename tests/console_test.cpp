#include "console/Dialogue.hpp"
#include "support/ScriptedConsole.hpp"
#include "support/StreamPipeConsole.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <sstream>

namespace bosco {
namespace {

// The count is of copies, not bytes: repeat("è", 80) fills 80 columns with 160 bytes. Zero or a
// negative count gives an empty string.
std::string repeat(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A '\n' inside expected stands for a break made by the 80-column rule. The line end that closes
// the text is not part of it; the tests append that themselves.
struct LineRuleCase {
    const char* name;
    int startColumn;
    std::string text;
    std::string expected; // what follows the start column's filler
    int endColumn;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineRuleCase. It makes a failure show the case's name instead of raw bytes.
void PrintTo(const LineRuleCase& c, std::ostream* os) {
    *os << c.name;
}

class LineRule : public testing::TestWithParam<LineRuleCase> {};

// The page's side of the console base: it is told which line ends are the
// 80-column rule's own, and what each read is for.
class PageLikeConsole : public ScriptedConsole {
public:
    using ScriptedConsole::ScriptedConsole;
    std::vector<Awaited> reads;

protected:
    // Only breaks made by the rule come through here; a newLine() asked for by the caller still
    // writes '\n', which is what lets a test tell the two apart.
    void emitWrap() override { emit("|"); }
    std::optional<std::string> nextLine() override {
        // Noted before the base class looks for input, so a read that finds none is recorded as
        // well.
        reads.push_back(awaited_);
        return ScriptedConsole::nextLine();
    }
};

// What printing the case's text writes from its start column, and then a
// line end of the game's own.
std::string printFromStartColumn(ScriptedConsole& console, const LineRuleCase& c) {
    console.printText(std::string(static_cast<std::size_t>(c.startColumn), '.'));
    // Drops the filler from the collected text but leaves the cursor where it is, so the case's
    // text is still measured from the start column.
    console.takeOutput();
    console.printText(c.text);
    // The column has to be read before newLine() moves the cursor to a fresh line.
    EXPECT_EQ(console.column(), c.endColumn);
    console.newLine();
    return console.takeOutput();
}

TEST_P(LineRule, BreaksWhereTheTextStopsFitting) {
    ScriptedConsole console;
    EXPECT_EQ(printFromStartColumn(console, GetParam()), GetParam().expected + "\n");
}

// The room left is 80 minus the start column: ten characters fit from 70, but from 71 only nine
// places remain and the whole text moves down. A text over 80 cannot fit on any line, so from
// column 4 it writes 76 characters, breaks, and ends with 5. Column 80 is a valid resting place:
// the break comes only when more text arrives, so empty text there writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRule,
    testing::Values(LineRuleCase{"FitsTheRest", 70, "abcdefghij", "abcdefghij", 80},
                    LineRuleCase{"OneTooManyMovesToANewLine", 71, "abcdefghij", "\nabcdefghij", 10},
                    LineRuleCase{"AWholeLineFromTheStart", 0, repeat("x", 80), repeat("x", 80), 80},
                    LineRuleCase{"AWholeLineAfterTheCursor", 4, repeat("x", 80),
                                 "\n" + repeat("x", 80), 80},
                    LineRuleCase{"LongerThanALineIsWrittenFromTheCursor", 4, repeat("x", 81),
                                 repeat("x", 76) + "\n" + "xxxxx", 5},
                    LineRuleCase{"AFullLineTakesNothingMore", 80, "a", "\na", 1},
                    LineRuleCase{"EmptyTextAtTheEdge", 80, "", "", 80},
                    // Accented letters are two bytes but one column.
                    LineRuleCase{"ColumnsCountCharacters", 75, "àèìòù", "àèìòù", 80},
                    LineRuleCase{"AccentedLetterOneTooMany", 76, "àèìòù", "\nàèìòù", 5}),
    [](const auto& info) { return info.param.name; });

// One character of a text, as the console counts them.
std::vector<std::string> charactersOf(std::string_view text) {
    std::vector<std::string> characters;
    // The loop ends only if characterBytes gives at least 1 for text that is not empty. "àb" comes
    // apart as "à" and "b".
    while (!text.empty()) {
        characters.emplace_back(text.substr(0, characterBytes(text)));
        text.remove_prefix(characters.back().size());
    }
    return characters;
}

// Takes the half-open range from..to, counted in characters rather than bytes; a range reaching
// past the end is cut short there.
std::string joinedCharacters(const std::vector<std::string>& characters, std::size_t from,
                             std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < characters.size(); ++i) {
        text += characters[i];
    }
    return text;
}

// An accented letter is two bytes and one column wherever it stands: among
// the last columns of a line, at its very end, or where a long text breaks.
TEST(Console, AnAccentedLetterAnywhereNearColumn80IsOneColumn) {
    for (const std::string letter : {"à", "è", "ì", "ò", "ù"}) {
        // Texts one character short of the rest of the line, just filling it,
        // and one character too long for it, which start a new line.
        for (int start = 69; start <= 72; ++start) {
            const auto room = static_cast<std::size_t>(80 - start);
            // Starts 69 to 72 leave 11 to 8 columns, so room - 1 is at least 7 and the unsigned
            // subtraction cannot wrap around.
            for (const std::size_t length : {room - 1, room, room + 1}) {
                for (std::size_t at = 0; at < length; ++at) {
                    SCOPED_TRACE(testing::Message() << letter << " at " << at << " of " << length
                                                    << " from column " << start);
                    auto text = repeat("x", static_cast<int>(length));
                    // Swaps one single-byte x for a two-byte letter: the text grows by a byte but
                    // keeps its width. A console counting bytes would move a text of exactly room
                    // characters to the next line.
                    text.replace(at, 1, letter);
                    ScriptedConsole console;
                    console.printText(repeat(".", start));
                    console.takeOutput();
                    console.printText(text);
                    const bool fits = length <= room;
                    EXPECT_EQ(console.takeOutput(), fits ? text : "\n" + text);
                    // From column 70, ten characters end at 80, while eleven start a new line and
                    // end at 11.
                    EXPECT_EQ(console.column(), static_cast<int>(fits ? start + length : length));
                }
            }
        }
        // Longer than a line: written from the cursor, broken after the 80th.
        for (std::size_t at = 0; at < 85; ++at) {
            SCOPED_TRACE(testing::Message() << letter << " at " << at << " of 85");
            auto text = repeat("y", 85);
            text.replace(at, 1, letter);
            // The expected break is found by character because its byte position varies: it falls
            // after byte 81 when the letter is among the first 80 characters, and after byte 80
            // otherwise.
            const auto characters = charactersOf(text);
            ScriptedConsole console;
            console.printText(text);
            EXPECT_EQ(console.output(), joinedCharacters(characters, 0, 80) + "\n" +
                                            joinedCharacters(characters, 80, 85));
            EXPECT_EQ(console.column(), 5);
        }
    }
}

// A line console whose flush hands what was gathered to its screen, and
// which notes what the screen shows each time the program waits: for a
// pause, a key or a line.
class ScreenConsole : public LineConsole {
public:
    explicit ScreenConsole(std::vector<std::string> input = {})
        : input_(input.begin(), input.end()) {}

    const std::string& screen() const { return screen_; }
    const std::vector<std::string>& shownAtEachWait() const { return shown_; }
    void clearScreen() override {}

protected:
    void flush() override {
        // Appending and then emptying the buffer keeps order and stops the same text from reaching
        // the screen again at the next flush.
        screen_ += output_;
        output_.clear();
    }
    std::optional<std::string> nextLine() override {
        // The snapshot shows only what has been flushed. This method does not flush, so the text
        // appears here only if the console did so before asking for the line.
        shown_.push_back(screen_);
        if (input_.empty()) {
            return std::nullopt;
        }
        // Moved out before pop_front(), which destroys the element.
        auto line = std::move(input_.front());
        input_.pop_front();
        return line;
    }
    // Returns at once and ignores the length, so tests with timed pauses take no real time.
    void wait(int) override { shown_.push_back(screen_); }

private:
    std::deque<std::string> input_;
    std::string screen_;
    std::vector<std::string> shown_;
};

TEST(Console, WhatCameBeforeAWaitIsOnTheScreenWhileItWaits) {
    const struct {
        const char* wait;
        std::function<void(Console&)> run;
        std::string shown;
    } cases[] = {
        {"a timed pause", [](Console& console) { timedPause(console, 3); },
         "Che sapore sorprendente!\n"},
        {"a key", [](Console& console) { console.readKey(); }, "Che sapore sorprendente!\n"},
        {"the pause prompt", [](Console& console) { waitForSpace(console); },
         "Che sapore sorprendente!\n\n- Premi <spazio> per continuare -"},
        {"a line", [](Console& console) { console.inputLine("Cosa devo fare "); },
         "Che sapore sorprendente!\nCosa devo fare ? "},
    };
    for (const auto& c : cases) {
        // One blank is enough for each case: it serves as the key, as the space the prompt wants,
        // or as the typed line. The timed pause leaves it unread.
        ScreenConsole console({" "});
        console.printText("Che sapore sorprendente!");
        console.newLine();
        c.run(console);
        // Stops the test before element 0 is read if nothing was recorded, and also requires that
        // each operation waits exactly once.
        ASSERT_EQ(console.shownAtEachWait().size(), 1u) << c.wait;
        EXPECT_EQ(console.shownAtEachWait()[0], c.shown) << c.wait;
    }
}

// However much was gathered since the last flush, all of it goes out in the
// next, in order: more than a screenful, more than any first allocation.
TEST(Console, ALongStretchBetweenTwoWaitsArrivesWhole) {
    for (const std::size_t length : {4095u, 4096u, 4097u, 3 * 4096u + 1, 65536u}) {
        ScreenConsole console;
        std::string printed;
        // Adds whole lines until the stretch is at least the wanted length. With its number each
        // line stays under 80 columns, so no automatic break gets into the expected text.
        for (int line = 1; printed.size() < length; ++line) {
            const auto text = "Riga " + std::to_string(line) + ": " + repeat("abcdefghij", 6);
            console.printText(text);
            console.newLine();
            printed += text + "\n";
        }
        // Nothing else in the loop waits, so this pause is what brings the gathered text to the
        // screen.
        timedPause(console, 1);
        EXPECT_EQ(console.screen(), printed) << length;
        ASSERT_EQ(console.shownAtEachWait().size(), 1u);
        EXPECT_EQ(console.shownAtEachWait()[0], printed) << length;
    }
}

TEST_P(LineRule, TellsItsOwnLineEndsFromTheGames) {
    PageLikeConsole console;
    std::string expected = GetParam().expected;
    // Every '\n' in the table is the rule's own, so all of them become marks: "\nabcdefghij" turns
    // into "|abcdefghij". The '\n' added below comes from newLine() and must stay plain.
    std::replace(expected.begin(), expected.end(), '\n', '|');
    EXPECT_EQ(printFromStartColumn(console, GetParam()), expected + "\n");
}

TEST(Console, TheEchoOfAnEntryWrapsAsPrintedTextDoes) {
    // The prompt with its "? " takes 17 columns, leaving 63. Printed text of 70 characters would
    // move whole to a new line, but the echo continues from the cursor and breaks, leaving 7.
    PageLikeConsole console({repeat("a", 70)});
    console.inputLine("Cosa devo fare ");
    EXPECT_EQ(console.output(),
              "Cosa devo fare ? " + repeat("a", 63) + "|" + repeat("a", 7) + "\n");
}

TEST(Console, EachReadIsToldWhatItIsFor) {
    using Awaited = Console::Awaited;
    // The six inputs match the six reads: "nord" is a line, "x" is refused and " " accepted as
    // keys, "forse" is refused and "n" accepted as answers, and "sud" is a line again.
    PageLikeConsole console({"nord", "x", " ", "forse", "n", "sud"});
    console.inputLine("Cosa devo fare ");
    waitForSpace(console);
    askYesNo(console, "Vuoi smettere di giocare");
    console.inputLine("Cosa devo fare ");
    EXPECT_EQ(console.reads, (std::vector{Awaited::LINE, Awaited::KEY, Awaited::KEY,
                                          Awaited::YES_NO, Awaited::YES_NO, Awaited::LINE}));
}

TEST(Console, NewLineAtTheStartOfALineLeavesAnEmptyLine) {
    ScriptedConsole console;
    console.newLine();
    console.printText("Sei qui.");
    console.newLine();
    console.newLine();
    EXPECT_EQ(console.output(), "\nSei qui.\n\n");
}

TEST(Console, ALineFilledToTheEdgeEndsWithoutAnEmptyLine) {
    ScriptedConsole console;
    // Filling the line leaves the cursor at 80 with no break written yet, so newLine() supplies
    // the only line end. Breaking early would leave an empty line here.
    console.printText(repeat("y", 80));
    console.newLine();
    EXPECT_EQ(console.output(), repeat("y", 80) + "\n");
}

TEST(Console, PrintNumberHasASignPlaceAndATrailingBlank) {
    ScriptedConsole console;
    console.printNumber(1042);
    console.printNumber(-99);
    console.printNumber(0);
    // Numbers that are not negative get a blank where the minus would stand, and each number is
    // followed by another. The two blanks before 0 are the one trailing -99 and the sign place of
    // 0.
    EXPECT_EQ(console.output(), " 1042 -99  0 ");
}

struct FieldCase {
    const char* typed;
    const char* field;
};

// The brackets make leading and trailing blanks visible in a failure message.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << '[' << c.typed << ']';
}

class FirstField : public testing::TestWithParam<FieldCase> {};

TEST_P(FirstField, KeepsOnlyTheFirstField) {
    EXPECT_EQ(firstField(GetParam().typed), GetParam().field);
}

// Leading blanks and tabs are dropped but trailing ones are kept. A comma ends the field unless it
// stands inside quotes; a closing quote ends it and the rest is ignored, while an unclosed quote
// runs to the end of the line.
INSTANTIATE_TEST_SUITE_P(Cases, FirstField,
                         testing::Values(FieldCase{"prendi pala", "prendi pala"},
                                         FieldCase{" \t prendi pala", "prendi pala"},
                                         FieldCase{"prendi pala, chiave", "prendi pala"},
                                         FieldCase{"nord  ", "nord  "},
                                         FieldCase{"  \"a, b\" c", "a, b"},
                                         FieldCase{"\"senza fine", "senza fine"},
                                         FieldCase{", nord", ""}, FieldCase{"   ", ""}));

TEST(PipeConsole, EchoesTheLineAfterThePromptAndEndsIt) {
    std::istringstream in("prendi la pala, e la chiave\r\n");
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    EXPECT_EQ(console.inputLine("Cosa devo fare "), "prendi la pala");
    // The echo shows the whole line although the caller gets only the first field. The '\r' before
    // the line end appears in neither.
    EXPECT_EQ(out.str(), "Cosa devo fare ? prendi la pala, e la chiave\n");
}

TEST(PipeConsole, CutsAnEntryTo255CharactersAndBreaksTheEcho) {
    std::istringstream in(repeat("è", 300) + "\n");
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    const auto entry = console.inputLine("X ");
    // The limit counts characters, so 255 of these letters are 510 bytes. The echo is cut as well:
    // 76 + 80 + 80 + 19 = 255.
    EXPECT_EQ(entry, repeat("è", 255));
    // "X ? " takes four columns; the echo breaks after the 80th like printed text.
    EXPECT_EQ(out.str(), "X ? " + repeat("è", 76) + "\n" + repeat("è", 80) + "\n" +
                             repeat("è", 80) + "\n" + repeat("è", 19) + "\n");
}

// The echo of a typed line follows the prompt and breaks where printed text
// would: an entry that does not fit the rest of the prompt's line is not
// moved to a line of its own.
TEST(PipeConsole, AnEntryEchoedAfterThePromptBreaksAtColumn80) {
    const std::string entry =
        "prendi la pala arrugginita e poi vai a nord verso la grotta dei lupi!!";
    // Guards the split below, which relies on 63 characters fitting after the 17-column prompt and
    // 7 being left over.
    ASSERT_EQ(entry.size(), 70u);
    std::istringstream in(entry + "\n");
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    EXPECT_EQ(console.inputLine("Cosa devo fare "), entry);
    EXPECT_EQ(out.str(),
              "Cosa devo fare ? " + entry.substr(0, 63) + "\n" + entry.substr(63) + "\n");
}

TEST(PipeConsole, AKeyIsTheFirstCharacterOfItsLine) {
    std::istringstream in("\n  x\nàb\n");
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    // An empty line counts as the Enter key and gives "\r". Leading blanks are not skipped, a
    // two-byte letter comes back whole, and the rest of the line is dropped, so the next read
    // starts on the next line. Keys are not echoed.
    EXPECT_EQ(console.readKey(), "\r");
    EXPECT_EQ(console.readKey(), " ");
    EXPECT_EQ(console.readKey(), "à");
    EXPECT_EQ(out.str(), "");
}

TEST(PipeConsole, EndOfInputEndsTheLineAndTheProgram) {
    std::istringstream in("");
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    try {
        console.inputLine("Cosa devo fare ");
        FAIL() << "the read returned at the end of input";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    // The prompt's line is closed before ProgramEnd is thrown, so the output does not stop in the
    // middle of a line. Another read after that throws again.
    EXPECT_EQ(out.str(), "Cosa devo fare ? \n");
    EXPECT_THROW(console.readKey(), ProgramEnd);
}

TEST(PipeConsole, DropsControlCharactersOfBothRangesFromALine) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    // The two ranges are single bytes below 0x20 together with 0x7f, and the pairs c2 80 to c2 9f;
    // tab is kept. Byte 80 after c4 belongs to an ordinary letter and stays. The first literal is
    // split because the b after \x01 would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a\x01"
         "b\x1b[Ac\x7f",
         "ab[Ac"},
        {"no\xc2\x85rd\xc2\x9f", "nord"},
        {"\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa8\t", "\xc2\xa0\xc3\xa8\t"},
        // What is left when one control goes must not make up another.
        {"x\xc2\x01\x85y", "xy"},
        {"x\xc2\xc2\x85\x85y", "xy"},
        {"p\xc4\x80q", "p\xc4\x80q"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.typed + "\r\n");
        std::ostringstream out;
        StreamPipeConsole console(in, out);
        EXPECT_EQ(console.inputLine(""), c.kept) << c.typed;
        // An empty prompt still gets its "? ", and the echo shows the cleaned text rather than the
        // bytes typed.
        EXPECT_EQ(out.str(), "? " + c.kept + "\n") << c.typed;
    }
}

TEST(PipeConsole, ReadsLinesOfAnyLengthAndALastOneWithoutItsEnd) {
    // Longer than any block the console reads at once.
    const std::string longLine = repeat("a", 9000);
    std::istringstream in("uno\n" + longLine + "\r\n\nultima");
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    EXPECT_EQ(console.inputLine(""), "uno");
    // What lies beyond 255 characters is discarded, not kept for the next call, which therefore
    // gets the empty line. An empty line is a valid entry, distinct from the end of input, and
    // "ultima" is delivered before the end is reported.
    EXPECT_EQ(console.inputLine(""), repeat("a", 255));
    EXPECT_EQ(console.inputLine(""), "");
    EXPECT_EQ(console.inputLine(""), "ultima");
    EXPECT_THROW(console.inputLine(""), ProgramEnd);
}

TEST(Dialogue, WaitForSpaceIgnoresEveryOtherKey) {
    ScriptedConsole console({"", "x", "\x1b[A", " "});
    console.printText("E in fretta.");
    console.newLine();
    waitForSpace(console);
    // The prompt appears once however many keys are refused, and none of them is echoed. After the
    // space its line is ended and one empty line follows.
    EXPECT_EQ(console.output(), "E in fretta.\n\n- Premi <spazio> per continuare -\n\n");
    EXPECT_EQ(console.pendingInput(), 0u);
}

TEST(Dialogue, AskYesNoRepeatsUntilTheFirstCharacterFoldsToSOrN) {
    struct Case {
        std::vector<std::string> answers;
        bool yes;
        int asked;
    };
    // Case, accents and leading blanks do not matter, and nothing after the first character
    // counts. An empty answer or another letter brings the question back, so {"", "y", "ok", "N"}
    // asks four times and returns false.
    const Case cases[] = {
        {{"si"}, true, 1},
        {{"Sì"}, true, 1},
        {{"  s"}, true, 1},
        {{"nO"}, false, 1},
        {{"", "y", "ok", "N"}, false, 4},
        {{"à", "S"}, true, 2},
    };
    for (const auto& c : cases) {
        ScriptedConsole console(c.answers);
        EXPECT_EQ(askYesNo(console, "Vuoi giocare ancora"), c.yes) << c.answers.front();
        std::string expected;
        for (int i = 0; i < c.asked; ++i) {
            // Each round writes the question and then the answer as typed, leading blanks
            // included.
            expected += "Vuoi giocare ancora ? " + c.answers[static_cast<std::size_t>(i)] + "\n";
        }
        EXPECT_EQ(console.output(), expected);
    }
}

TEST(Dialogue, TimedPauseIsTwentyShortPausesAUnitInOneWait) {
    ScriptedConsole console;
    timedPause(console, 3);
    timedPause(console, 0);
    timedPause(console, -2);
    // Three units give 3 * 20 = 60 short pauses in a single entry. Zero and negative lengths add
    // no entry at all.
    ASSERT_EQ(console.pauses().size(), 1u);
    EXPECT_EQ(console.pauses()[0].shortPauses, 60);
}

TEST(Dialogue, OneUnitOfATimedPauseIsTwentyShortPausesOf46875Microseconds) {
    EXPECT_EQ(Console::SHORT_PAUSE, std::chrono::microseconds(46875));
    ScriptedConsole console;
    timedPause(console, 1);
    ASSERT_EQ(console.pauses().size(), 1u);
    EXPECT_EQ(console.pauses()[0].shortPauses, 20);
    // 20 * 46875 = 937500 microseconds, so a unit is a little less than a second.
    EXPECT_EQ(console.pauses()[0].shortPauses * Console::SHORT_PAUSE,
              std::chrono::microseconds(937500));
}

TEST(Dialogue, RealPausesDoNotDrift) {
    std::istringstream in;
    std::ostringstream out;
    StreamPipeConsole console(in, out);
    // A steady clock is used because changes to the system time cannot move it.
    const auto start = std::chrono::steady_clock::now();
    console.pause(4);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 4 * Console::SHORT_PAUSE);
    // Four short pauses are 187.5 ms, so the limit is 337.5 ms; the extra 150 ms allows for the
    // thread being woken late.
    EXPECT_LT(elapsed, 4 * Console::SHORT_PAUSE + std::chrono::milliseconds(150));
}

} // namespace
} // namespace bosco
