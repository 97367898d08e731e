#pragma once

#include "console/KeyboardConsole.hpp"

namespace bosco {

// The page's terminal widget: the same keyboard console as in a terminal,
// fed by the keys the widget passes in and writing back to it. Its waits
// hand control back to the page, which stays live while the game waits for
// a key or a pause runs out.
class WebConsole final : public KeyboardConsole {
public:
    WebConsole();

    // The page has no shell to go back to: it says the game is over and a
    // key starts the program again.
    bool startAgain() override;

protected:
    // Lines end the way a terminal's output processing would end them.
    void write(std::string_view bytes) override;
    void flush() override;
};

} // namespace bosco
