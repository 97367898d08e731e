/*
 * Checks how shown() escapes and cuts text for a diagnostic, and how followCommandLine() turns a
 * list of arguments into requests to a host and an exit status. The second part runs on FakeHost,
 * which records requests and texts instead of touching folders or streams, so each test first
 * makes the call and then compares the status with those records. An empty status lets the game
 * start; a number ends the program. The records only grow, so each run gets a host of its own.
 */
#include "platform/terminal/CommandLine.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace bosco {
namespace {

// Appends whole strings, so a character of several bytes can be repeated too: "è" taken 512 times
// is 512 characters but 1024 bytes in UTF-8.
std::string repeated(std::string_view text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A value of the command line or of the environment in a diagnostic: what
// a terminal would obey or turn around is shown byte by byte, any other
// character as it is, and a value past the bound ends in an ellipsis.
TEST(Shown, EscapesWhatATerminalWouldObeyAndCutsAnOverlongValue) {
    const struct {
        const char* name;
        // A literal is split after a hex escape when the next character is itself a hex digit: in
        // "\x7fb" the b would be read as part of the escape.
        std::string text;
        // A doubled backslash stands for one real backslash, so one ESC byte comes out as four
        // characters. After 508 letters it ends exactly at 512 and stays; after 510 it would end
        // at 514, so it is left out whole. The ellipsis comes on top of the 512.
        std::string escaped;
    } cases[] = {
        {"plain text and accents", "Caffè/bosco", "Caffè/bosco"},
        {"a character of four bytes", "\xf0\x9f\x8c\xb2", "\xf0\x9f\x8c\xb2"},
        {"C0 controls", "a\x1b[2J\x07\rb", "a\\x1b[2J\\x07\\x0db"},
        {"line end and tab", "a\nb\tc", "a\\nb\\tc"},
        {"DEL",
         "a\x7f"
         "b",
         "a\\x7fb"},
        {"a raw C1 byte",
         "a\x9b"
         "31m",
         "a\\x9b31m"},
        {"C1 as UTF-8",
         "a\xc2\x9b"
         "b\xc2\x85",
         "a\\xc2\\x9bb\\xc2\\x85"},
        {"the first character past C1", "\xc2\xa0", "\xc2\xa0"},
        {"right-to-left override", "gioco\xe2\x80\xaetxt.exe", "gioco\\xe2\\x80\\xaetxt.exe"},
        {"embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
         "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad"},
        {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
        {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        // Beside the bidirectional ones, and no business of a terminal's.
        {"their neighbours", "\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b",
         "\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         "a\\x80b"},
        {"a Latin-1 byte", "caff\xe8", "caff\\xe8"},
        {"a sequence cut short", "a\xe2\x80", "a\\xe2\\x80"},
        {"an overlong form of a slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong form of CSI", "\xe0\x82\x9b", "\\xe0\\x82\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past the last code point", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"at the bound", std::string(512, 'a'), std::string(512, 'a')},
        {"one past the bound", std::string(513, 'a'), std::string(512, 'a') + "…"},
        {"a 120 KB value", std::string(120 * 1024, 'a'), std::string(512, 'a') + "…"},
        // The bound counts characters, not bytes.
        {"wide characters at the bound", repeated("è", 512), repeated("è", 512)},
        {"wide characters past it", repeated("è", 513), repeated("è", 512) + "…"},
        // An escape is shown whole or not at all.
        {"an escape across the bound", std::string(510, 'a') + "\x1b", std::string(510, 'a') + "…"},
        {"an escape that ends at the bound", std::string(508, 'a') + "\x1b",
         std::string(508, 'a') + "\\x1b"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        // The name tells the cases apart in a failure, and EXPECT lets the remaining ones run
        // after it.
        EXPECT_EQ(shown(c.text), c.escaped) << c.name;
    }
}

// A system that keeps what the command line asks of it: the folders it is
// to play in, in their order, and the texts it is given.
class FakeHost final : public CommandLineHost {
public:
    // Left empty, it matches only an empty folder name, so ordinary folders are accepted.
    std::string refusedFolder; // the one folder playIn refuses, as missing
    std::string dataRefusal;   // why the data folder cannot be had, if not
    bool outputClosed = false; // print fails as on a closed pipe
    // Both kinds of folder request go into one list, so their relative order can be checked. The
    // spelling of the option is lost: -Ca and --directory=a both leave "-C a".
    std::vector<std::string> asked;
    std::string printed;
    std::vector<std::string> reports;

    std::string playIn(const std::string& directory) override {
        // Recorded before the answer is chosen, so a refused folder appears in the list as well.
        // An empty answer means success; other text is the reason for the refusal.
        asked.push_back("-C " + directory);
        return directory == refusedFolder ? "non esiste" : "";
    }
    std::string playInDataDirectory() override {
        asked.push_back("data");
        return dataRefusal;
    }
    // A text easy to recognise, by which the help test proves that this part of the help comes
    // from the host.
    std::string_view dataDirectoryHelp() const override { return "LA CARTELLA DEI DATI"; }
    bool print(std::string_view text) override {
        if (outputClosed) {
            // Set as a failing write would set it, so that a caller looking for the reason finds
            // one; nothing is added to the printed text.
            errno = EPIPE;
            return false;
        }
        printed += text;
        return true;
    }
    // Copies the characters, since the view may not outlive the call while the tests read the
    // reports later.
    void report(std::string_view line) override { reports.emplace_back(line); }
};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    // Not the same as 0, which ends the program with success.
    std::optional<int> status; // nothing: the game starts
    std::vector<std::string> asked;
    std::string report; // the one line on standard error, if any
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the case's name instead of its raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(SharedCommandLine, FollowsTheOptionsInTheirOrder) {
    const auto& c = GetParam();
    FakeHost host;
    // The same folder is refused in every case, but only MissingFolder names it: its second -C is
    // never asked for, because the first refusal ends the run.
    host.refusedFolder = "manca";
    EXPECT_EQ(followCommandLine(c.arguments, host), c.status);
    EXPECT_EQ(host.asked, c.asked);
    // Whole lists are compared, so a second report fails the test just as a missing or unexpected
    // one does.
    EXPECT_EQ(host.reports,
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    EXPECT_EQ(host.printed, "");
}

// Ends the reports about a wrongly written command line. MissingFolder goes without it: there the
// options are well formed and the host refuses the folder.
const std::string SEE_HELP = " (vedi bosco --help)";

// The last argument makes each case's name part of its test's name, so names must be unique in
// this list and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedCommandLine,
    testing::Values(
        CommandLineCase{"Nothing", {}, std::nullopt, {}, ""},
        CommandLineCase{"FolderApart", {"-C", "a b"}, std::nullopt, {"-C a b"}, ""},
        CommandLineCase{"FolderJoined", {"-Ca"}, std::nullopt, {"-C a"}, ""},
        CommandLineCase{"LongFolder", {"--directory", "a"}, std::nullopt, {"-C a"}, ""},
        CommandLineCase{"LongFolderJoined", {"--directory=a=b"}, std::nullopt, {"-C a=b"}, ""},
        CommandLineCase{"FoldersInTurn", {"-C", "a", "-Cb"}, std::nullopt, {"-C a", "-C b"}, ""},
        CommandLineCase{"DataFolder", {"--data-directory"}, std::nullopt, {"data"}, ""},
        CommandLineCase{
            "DataThenFolder", {"--data-directory", "-C", "a"}, std::nullopt, {"data", "-C a"}, ""},
        CommandLineCase{"EndOfOptions", {"--"}, std::nullopt, {}, ""},
        CommandLineCase{"MissingFolder",
                        {"-C", "manca", "-C", "a"},
                        2,
                        {"-C manca"},
                        "bosco: non posso giocare in manca: non esiste"},
        CommandLineCase{
            "NoFolderAfterC", {"-C"}, 2, {}, "bosco: manca la cartella dopo -C" + SEE_HELP},
        CommandLineCase{"NoFolderAfterDirectory",
                        {"-C", "a", "--directory"},
                        2,
                        {"-C a"},
                        "bosco: manca la cartella dopo --directory" + SEE_HELP},
        CommandLineCase{
            "UnknownOption", {"-x"}, 2, {}, "bosco: opzione sconosciuta: -x" + SEE_HELP},
        CommandLineCase{"UnknownLongOption",
                        {"--aiuto"},
                        2,
                        {},
                        "bosco: opzione sconosciuta: --aiuto" + SEE_HELP},
        CommandLineCase{
            "StrayArgument", {"parola"}, 2, {}, "bosco: argomento inatteso: parola" + SEE_HELP},
        CommandLineCase{"Dash", {"-"}, 2, {}, "bosco: argomento inatteso: -" + SEE_HELP},
        CommandLineCase{
            "ArgumentAfterEnd", {"--", "-C"}, 2, {}, "bosco: argomento inatteso: -C" + SEE_HELP}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineAnswers, HelpAndVersionArePrintedAndEndTheProgram) {
    FakeHost host;
    // The unknown -x after --help is never reached: the status is still 0 and nothing is reported.
    EXPECT_EQ(followCommandLine({"--help", "-x"}, host), 0);
    EXPECT_TRUE(host.printed.starts_with("Uso: bosco [OPZIONI]\n")) << host.printed;
    // The line ends on both sides require the host's text to stand on a line of its own, at this
    // indentation.
    EXPECT_NE(host.printed.find("\n                      LA CARTELLA DEI DATI\n"),
              std::string::npos)
        << host.printed;
    EXPECT_TRUE(host.reports.empty());

    FakeHost version;
    // Options take effect as they are met: folder a is asked for before the version is printed,
    // folder b not at all.
    EXPECT_EQ(followCommandLine({"-C", "a", "--version", "-C", "b"}, version), 0);
    EXPECT_EQ(version.printed, "bosco " BOSCO_VERSION "\nLicenza MIT\n");
    EXPECT_EQ(version.asked, std::vector<std::string>{"-C a"});
}

TEST(CommandLineAnswers, AnOutputThatTakesNothingIsAFailure) {
    FakeHost host;
    host.outputClosed = true;
    EXPECT_EQ(followCommandLine({"--version"}, host), 1);
    // ASSERT stops the test here, because the next check reads the first element.
    ASSERT_EQ(host.reports.size(), 1u);
    // Only the beginning is compared, as what follows the colon may differ between systems.
    EXPECT_TRUE(host.reports[0].starts_with("bosco: non posso scrivere sull'uscita: "))
        << host.reports[0];
}

TEST(CommandLineAnswers, ADataFolderThatCannotBeHadIsReportedAsTheHostSaysIt) {
    FakeHost host;
    host.dataRefusal = "non posso usare la cartella dei dati X: accesso negato";
    EXPECT_EQ(followCommandLine({"--data-directory", "-C", "a"}, host), USAGE_ERROR);
    // The host's sentence is used whole, with just the program's name before it, unlike a refusal
    // of -C, where the folder and the reason are put into a sentence.
    EXPECT_EQ(host.reports, std::vector<std::string>{"bosco: " + host.dataRefusal});
    // The refusal ends the run, so the folder after it is not asked for.
    EXPECT_EQ(host.asked, std::vector<std::string>{"data"});
}

} // namespace
} // namespace bosco
