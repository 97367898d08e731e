#include "interpreter/TurnLoop.hpp"
#include "model/Game.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bosco {
namespace {

// The two title keys, then every command from the wood to the garden, as
// the walk's data file has them.
std::vector<std::string> winningWalkInput() {
    std::vector<std::string> input = {" ", " "};
    std::ifstream walk(BOSCO_WINNING_WALK);
    for (std::string command; std::getline(walk, command);) {
        input.push_back(command);
    }
    return input;
}

// Reading the text into the four tables, alone.
void readingTheWorld(benchmark::State& state) {
    for (auto _ : state) {
        auto world = readWorld(worldDataText);
        benchmark::DoNotOptimize(world);
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * worldDataText.size()));
}
BENCHMARK(readingTheWorld);

// What every program start does before the title: the wait line, the
// tables and their order check.
void loadingAndCheckingTheWorld(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedConsole console;
        auto loaded = loadWorld(console, worldDataText);
        if (!loaded.inOrder) {
            state.SkipWithError("the shipped world is out of order");
        }
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(loadingAndCheckingTheWorld);

// One turn, by the game's own turn step, for "prendi la pala" where the
// shovel lies: the room shown, the events, the line read and folded, parsed,
// looked up, and the routine run.
void oneCommand(benchmark::State& state) {
    const auto world = readWorld(worldDataText);
    constexpr int ALLEY = 4;
    constexpr int SHOVEL = 2;
    // A console keeps all it printed, so a fresh one is taken now and then.
    constexpr int TURNS_PER_CONSOLE = 4096;
    std::unique_ptr<ScriptedConsole> console;
    std::unique_ptr<Game> game;
    int turns = TURNS_PER_CONSOLE;
    for (auto _ : state) {
        if (turns == TURNS_PER_CONSOLE) {
            state.PauseTiming();
            game.reset();
            console = std::make_unique<ScriptedConsole>(
                std::vector<std::string>(TURNS_PER_CONSOLE, "prendi la pala"));
            game = std::make_unique<Game>(*console, world);
            game->state.currentRoom = ALLEY;
            turns = 0;
            state.ResumeTiming();
        }
        ++turns;
        game->location(SHOVEL) = ALLEY;
        if (!playTurn(*game, true) || !game->isCarried(SHOVEL)) {
            state.SkipWithError("the shovel was not taken");
        }
    }
}
BENCHMARK(oneCommand);

// A whole program start through the scripted console: the world read and
// checked, the title, and the walk to the garden.
void winningWalk(benchmark::State& state) {
    const auto input = winningWalkInput();
    for (auto _ : state) {
        ScriptedConsole console(input);
        if (runProgram(console) != 0 || console.pendingInput() != 0) {
            state.SkipWithError("the walk did not reach the garden");
        }
        benchmark::DoNotOptimize(console.output().size());
    }
    state.counters["commands"] = static_cast<double>(input.size() - 2);
}
BENCHMARK(winningWalk);

} // namespace
} // namespace bosco

BENCHMARK_MAIN();
