#include "console/ScriptedConsole.hpp"
#include "interpreter/TurnLoop.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Run {
    std::string output;
    int status = -1;
};

// The real game, driven through a pipe as a tester would drive it.
Run runBinary(const std::string& inputFile) {
    const std::string command = std::string(BOSCO_BINARY) + " <" + inputFile + " 2>&1";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        run.output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Binary, WithNoInputItEndsAtTheFirstPausePrompt) {
    const auto run = runBinary("/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("\nUn attimo di pazienza...\n\n\n\n")) << run.output;
    EXPECT_EQ(run.output.find("Errore:"), std::string::npos);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_TRUE(run.output.ends_with("- Premi <spazio> per continuare -\n")) << run.output;
}

TEST(Binary, APipedGameReadsLikeTheScreen) {
    const bosco::PrivateDirectory directory("binary");
    bosco::writeFile("input", " \r\n \nnord\r\nprendi il messaggio\nfine\ns\n");
    const auto run = runBinary("input");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_NE(run.output.find("\nSei ad un bivio.\nVedo un messaggio accartocciato.\n\n\n"
                              "Cosa devo fare ? prendi il messaggio\n\nFatto.\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.output.ends_with("Vuoi smettere di giocare ? s\n\n")) << run.output;
}

// The input runs out at each kind of prompt: the program ends right there,
// the prompt's line ended, with status 0, in the real binary through a pipe
// and in the game itself.
TEST(EndOfInput, EndsTheProgramAtEveryKindOfPrompt) {
    const std::vector<std::string> toTheChalice = {" ",
                                                   " ",
                                                   "n",
                                                   "e",
                                                   "e",
                                                   "s",
                                                   "prendi il calice",
                                                   "n",
                                                   "o",
                                                   "o",
                                                   "o",
                                                   "n",
                                                   "n",
                                                   "o",
                                                   "n",
                                                   "prendi i frutti",
                                                   "rompi i frutti",
                                                   "riempi il calice",
                                                   "bevi il calice"};
    const struct {
        const char* prompt;
        std::vector<std::string> input;
        const char* ending;
    } cases[] = {
        {"the title's pause", {}, ".\n\n\n- Premi <spazio> per continuare -\n"},
        {"the introduction's pause",
         {" "},
         "E in fretta.\n\n\n- Premi <spazio> per continuare -\n"},
        {"the command prompt", {" ", " "}, "Sei in un bosco sconosciuto.\n\n\nCosa devo fare ? \n"},
        {"quitting", {" ", " ", "fine"}, "Cosa devo fare ? fine\n\nVuoi smettere di giocare ? \n"},
        {"quitting asked again",
         {" ", " ", "fine", "forse"},
         "Vuoi smettere di giocare ? forse\nVuoi smettere di giocare ? \n"},
        {"the death's pause",
         {" ", " ", "muori"},
         "Aaaaarghhh...\n\n- Premi <spazio> per continuare -\n"},
        {"playing again", {" ", " ", "muori", " "}, "\n\nVuoi giocare ancora ? \n"},
        {"the child's game",
         {" ", " ", "n", "n", "parla col bambino"},
         "\n\n-Vuoi giocare con me ? \n"},
        {"dying again", toTheChalice, "\n\nVuoi morire ancora ? \n"},
    };
    const bosco::PrivateDirectory directory("end-of-input");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        bosco::ScriptedConsole console(c.input);
        EXPECT_EQ(bosco::runProgram(console), 0);
        EXPECT_TRUE(console.output().ends_with(c.ending)) << console.output();

        std::string input;
        for (const auto& line : c.input) {
            input += line + "\n";
        }
        bosco::writeFile("input", input);
        const auto run = runBinary("input");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    }
}

} // namespace
