#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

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
    const std::string input = testing::TempDir() + "bosco_binary_input.txt";
    {
        FILE* file = std::fopen(input.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(" \r\n \nnord\r\nprendi il messaggio\nfine\ns\n", file);
        std::fclose(file);
    }
    const auto run = runBinary(input);
    std::remove(input.c_str());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_NE(run.output.find("\nSei ad un bivio.\nVedo un messaggio accartocciato.\n\n\n"
                              "Cosa devo fare ? prendi il messaggio\n\nFatto.\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.output.ends_with("Vuoi smettere di giocare ? s\n\n")) << run.output;
}

} // namespace
