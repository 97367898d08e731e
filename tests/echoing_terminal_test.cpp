#include "console/Dialogue.hpp"
#include "platform/terminal/PipeConsole.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bosco {
namespace {

// A terminal in its usual settings under the pipe console: each line read
// is echoed onto the screen, its line end too, before the game sees it.
class EchoingTerminal final : public PipeChannel {
public:
    EchoingTerminal(std::vector<std::string> lines, std::string& screen)
        : lines_(std::move(lines)), screen_(screen) {}

    std::size_t read(char* buffer, std::size_t size) override {
        if (next_ == lines_.size()) {
            return 0;
        }
        const auto line = lines_[next_++] + "\n";
        screen_ += line;
        const auto count = std::min(size, line.size());
        std::memcpy(buffer, line.data(), count);
        return count;
    }
    void write(std::string_view bytes) override { screen_ += bytes; }
    bool showsTyping() const override { return true; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string& screen_;
};

// What the game writes around the lines it reads, as the terminal's screen
// shows it: the typed lines once, and every line end the game asks for but
// the one the terminal's echo has given already.
TEST(EchoingTerminal, ShowsEachTypedLineOnceAndEveryLineEnd) {
    const struct {
        const char* name;
        std::vector<std::string> typed;
        std::function<void(Console&)> play;
        std::string screen;
    } cases[] = {
        {"an entry",
         {"guarda"},
         [](Console& console) {
             console.inputLine("Cosa devo fare ");
             console.printText("Non noto nulla di particolare.");
         },
         "Cosa devo fare ? guarda\nNon noto nulla di particolare."},
        {"a pause for the space key",
         {" "},
         [](Console& console) {
             waitForSpace(console);
             console.printText("Sei in un bosco sconosciuto.");
         },
         "\n- Premi <spazio> per continuare - \n\nSei in un bosco sconosciuto."},
        {"another key first",
         {"x", " "},
         [](Console& console) {
             waitForSpace(console);
             console.printText("Sei in un bosco sconosciuto.");
         },
         "\n- Premi <spazio> per continuare -x\n \n\nSei in un bosco sconosciuto."},
        // Text written after the echo ends its own line all the same.
        {"text after a key",
         {" "},
         [](Console& console) {
             console.readKey();
             console.printText("Aaaaarghhh...");
             console.newLine();
             console.newLine();
             console.printText("Vuoi giocare ancora");
         },
         " \nAaaaarghhh...\n\nVuoi giocare ancora"},
        {"a blank line asked for after an entry",
         {"fine"},
         [](Console& console) {
             console.inputLine("Cosa devo fare ");
             console.newLine();
             console.printText("Vuoi smettere di giocare");
         },
         "Cosa devo fare ? fine\n\nVuoi smettere di giocare"},
    };
    for (const auto& c : cases) {
        std::string screen;
        {
            PipeConsole console(std::make_unique<EchoingTerminal>(c.typed, screen));
            c.play(console);
        }
        EXPECT_EQ(screen, c.screen) << c.name;
    }
}

} // namespace
} // namespace bosco
