// Any bytes as what the player types, one command a line, played on the
// shipped world from the first turn. An input that starts with an empty line
// finds a game saved at the mouth of the wolves' den, with the wolves eating:
// RIPRENDI then takes it deep into the story in one line.

#include "FuzzSupport.hpp"

#include "console/FileServices.hpp"
#include "interpreter/TurnLoop.hpp"
#include "model/SavedGame.hpp"
#include "support/ScriptedConsole.hpp"

#include <cstdint>
#include <unistd.h>

using namespace bosco;

namespace {

// The save the game writes after the walk that feeds the wolves.
constexpr std::string_view WOLVES_EATING_SAVE =
    " 2 \r\n 0 \r\n 7 \r\n 13 \r\n-99 \r\n 26 \r\n-15 \r\n-99 \r\n 16 \r\n-18 \r\n"
    "-17 \r\n-3 \r\n 20 \r\n-16 \r\n-20 \r\n-19 \r\n-18 \r\n 32 \r\n-18 \r\n 32 \r\n"
    " 32 \r\n-24 \r\n-25 \r\n-99 \r\n-99 \r\n-99 \r\n 31 \r\n 6 \r\n"
    "6,6,30,80,155,0,0,0,0,0,0,0,0,0,0,0\r\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::PrivateDirectory::create(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::PrivateDirectory here;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Never a save left by an earlier input: this one would depend on it.
    unlink(std::string(SAVE_FILE_NAME).c_str());
    if (text.starts_with('\n') && !replaceFile(std::string(SAVE_FILE_NAME), WOLVES_EATING_SAVE)) {
        fuzz::fail("cannot put the save in place");
    }

    // The two key presses of the title and the introduction, then the lines.
    ScriptedConsole console({" ", " "});
    for (const auto line : fuzz::splitLines(text)) {
        console.addInput(std::string(line));
    }
    // The whole program, as the player meets it: a death may start it again,
    // and it ends when the lines run out, at the escape or at a quit.
    runProgram(console);
    fuzz::checkWidth(console.output());
    return 0;
}
