#include "platform/terminal/CommandLine.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace bosco {
namespace {

// A system that keeps what the command line asks of it: the folders it is
// to play in, in their order, and the texts it is given.
class FakeHost final : public CommandLineHost {
public:
    std::string refusedFolder; // the one folder playIn refuses, as missing
    std::string dataRefusal;   // why the data folder cannot be had, if not
    bool outputClosed = false; // print fails as on a closed pipe
    std::vector<std::string> asked;
    std::string printed;
    std::vector<std::string> reports;

    std::string playIn(const std::string& directory) override {
        asked.push_back("-C " + directory);
        return directory == refusedFolder ? "non esiste" : "";
    }
    std::string playInDataDirectory() override {
        asked.push_back("data");
        return dataRefusal;
    }
    std::string_view dataDirectoryHelp() const override { return "LA CARTELLA DEI DATI"; }
    bool print(std::string_view text) override {
        if (outputClosed) {
            errno = EPIPE;
            return false;
        }
        printed += text;
        return true;
    }
    void report(std::string_view line) override { reports.emplace_back(line); }
};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<int> status; // nothing: the game starts
    std::vector<std::string> asked;
    std::string report; // the one line on standard error, if any
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(SharedCommandLine, FollowsTheOptionsInTheirOrder) {
    const auto& c = GetParam();
    FakeHost host;
    host.refusedFolder = "manca";
    EXPECT_EQ(followCommandLine(c.arguments, host), c.status);
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_EQ(host.reports,
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    EXPECT_EQ(host.printed, "");
}

const std::string SEE_HELP = " (vedi bosco --help)";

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
    EXPECT_EQ(followCommandLine({"--help", "-x"}, host), 0);
    EXPECT_TRUE(host.printed.starts_with("Uso: bosco [OPZIONI]\n")) << host.printed;
    EXPECT_NE(host.printed.find("\n                      LA CARTELLA DEI DATI\n"),
              std::string::npos)
        << host.printed;
    EXPECT_TRUE(host.reports.empty());

    FakeHost version;
    EXPECT_EQ(followCommandLine({"-C", "a", "--version", "-C", "b"}, version), 0);
    EXPECT_EQ(version.printed, "bosco " BOSCO_VERSION "\nLicenza MIT\n");
    EXPECT_EQ(version.asked, std::vector<std::string>{"-C a"});
}

TEST(CommandLineAnswers, AnOutputThatTakesNothingIsAFailure) {
    FakeHost host;
    host.outputClosed = true;
    EXPECT_EQ(followCommandLine({"--version"}, host), 1);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_TRUE(host.reports[0].starts_with("bosco: non posso scrivere sull'uscita: "))
        << host.reports[0];
}

TEST(CommandLineAnswers, ADataFolderThatCannotBeHadIsReportedAsTheHostSaysIt) {
    FakeHost host;
    host.dataRefusal = "non posso usare la cartella dei dati X: accesso negato";
    EXPECT_EQ(followCommandLine({"--data-directory", "-C", "a"}, host), USAGE_ERROR);
    EXPECT_EQ(host.reports, std::vector<std::string>{"bosco: " + host.dataRefusal});
    EXPECT_EQ(host.asked, std::vector<std::string>{"data"});
}

} // namespace
} // namespace bosco
