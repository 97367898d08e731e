// Any bytes as the world text: tables, or a defect report that names its line.

#include "FuzzSupport.hpp"

#include "support/ScriptedConsole.hpp"
#include "world/WorldLoader.hpp"

#include <cstdint>

using namespace bosco;

// An input passes in one of two ways: the text loads with its tables within capacity, or loadWorld
// throws a WorldTextError. Any other exception escapes and ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptedConsole console;
    try {
        const auto loaded = loadWorld(console, text);
        // A table filled exactly to its maximum passes; one entry more fails.
        if (loaded.world.wordCount() > MAX_WORDS || loaded.world.roomCount() > MAX_ROOMS ||
            loaded.world.ruleCount() > MAX_RULES || loaded.world.objectCount() > MAX_OBJECTS) {
            fuzz::fail("a table beyond its capacity");
        }
    } catch (const WorldTextError& error) {
        if (!std::string_view(error.what()).starts_with("line ")) {
            fuzz::fail(std::string("a defect report without its line: ") + error.what());
        }
    }
    // Reached after a defect report too, so output printed before the throw is checked.
    fuzz::checkWidth(console.output());
    return 0;
}
