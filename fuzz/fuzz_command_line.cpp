// Any bytes as what the player types, one command a line, played on the
// shipped world from the first turn.

#include "FuzzSupport.hpp"

#include "console/Dialogue.hpp"
#include "console/ScriptedConsole.hpp"
#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "story/Story.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <cstdint>
#include <unistd.h>

using namespace bosco;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterPrivateDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const World world = readWorld(worldDataText);
    // A save left by an earlier input would make this one depend on it.
    unlink(std::string(SAVE_FILE_NAME).c_str());

    // The two key presses of the title and the introduction, then the lines.
    ScriptedConsole console({" ", " "});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto line : fuzz::splitLines(text)) {
        console.addInput(std::string(line));
    }
    Game game(console, world);
    try {
        startGame(game);
        waitForSpace(console);
        runTurnLoop(game);
    } catch (const ProgramEnd&) {
        // the end of the input, the escape, or no other game after a death
    } catch (const ProgramRestart&) {
        // another game would start from the same first turn again
    }
    fuzz::checkWidth(console.output());
    return 0;
}
