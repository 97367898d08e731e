// Any bytes as VARNO.SIT, read by the real restore into a game in progress:
// a new state or a refusal that leaves the game exactly as it was.

#include "FuzzSupport.hpp"

#include "model/Presentation.hpp"
#include "model/SavedGame.hpp"
#include "model/StandardActions.hpp"
#include "story/Story.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <cstdint>
#include <fcntl.h>
#include <tuple>

using namespace bosco;

namespace {

bool sameWorld(const World& a, const World& b) {
    auto sameRows = [](const auto& x, const auto& y, auto fields) {
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (fields(x[i]) != fields(y[i])) {
                return false;
            }
        }
        return true;
    };
    return sameRows(a.vocabulary, b.vocabulary,
                    [](const WordEntry& w) { return std::tie(w.word, w.code); }) &&
           sameRows(a.rooms, b.rooms,
                    [](const Room& r) { return std::tie(r.description, r.exits); }) &&
           sameRows(a.rules, b.rules, [](const Rule& r) { return std::tie(r.key, r.code); }) &&
           sameRows(a.objects, b.objects, [](const GameObject& o) {
               return std::tie(o.description, o.noun, o.initialLocation);
           });
}

void writeSave(std::string_view bytes) {
    const int fd = open(std::string(SAVE_FILE_NAME).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        close(fd) != 0) {
        fuzz::fail("cannot write the save to restore");
    }
}

// A game some turns in: not the start values, so a partial restore shows.
GameState liveState(const World& world) {
    auto state = GameState::initial(world);
    state.currentRoom = 6;
    state.locations.at(1) = CARRIED;
    state.wolfTimer = 3;
    state.noiseAheadTimer = 12;
    state.watcherTimer = 62;
    state.noiseBehindTimer = 137;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::PrivateDirectory::create(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::PrivateDirectory here;
    static const World world = readWorld(worldDataText);
    static const World pristine = world;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    writeSave(bytes);

    ScriptedConsole console;
    Game game(console, world);
    game.state = liveState(world);
    const auto before = game.state;
    restoreGame(game);
    const auto refusal = console.takeOutput();
    fuzz::checkWidth(refusal);
    if (!sameWorld(world, pristine)) {
        fuzz::fail("a restore changed the world tables");
    }
    if (!refusal.empty()) {
        if (game.state != before) {
            fuzz::fail("a refused restore changed the game");
        }
        return 0;
    }
    if (game.state != parseSavedGame(bytes, world)) {
        fuzz::fail("the restored game is not what the save holds");
    }

    // What was restored saves and restores to the very same game.
    saveGame(game);
    Game again(console, world);
    restoreGame(again);
    if (!console.takeOutput().empty() || again.state != game.state) {
        fuzz::fail("a restored game does not come back from its own save");
    }

    // And it can be played on: the room, the story's time, the hands.
    try {
        describeRoom(game);
        runEndOfTurnEvents(game);
        showInventory(game);
    } catch (const ProgramEnd&) {
        // a death waits for a key that never comes
        fuzz::checkWidth(console.output());
        return 0;
    } catch (const ProgramRestart&) {
        return 0;
    }
    fuzz::checkWidth(console.output());

    // A game played on for a turn comes back from its save as well: every
    // number the game keeps stays within what the reader takes.
    console.takeOutput();
    saveGame(game);
    Game played(console, world);
    restoreGame(played);
    if (!console.takeOutput().empty() || played.state != game.state) {
        fuzz::fail("a game played on from a restore does not come back from its save");
    }
    return 0;
}
