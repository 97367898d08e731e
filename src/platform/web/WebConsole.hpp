#pragma once

#include "console/LineConsole.hpp"

namespace bosco {

// The page: a line console like the pipe. The browser's own text field does
// the editing, so the game receives whole lines and key presses and prints
// what the pipe prints; the page is also told where the 80-column rule broke
// a line and where the screen was cleared, so it can reflow the one and
// scroll to the other. Every wait hands control back to the page.
class WebConsole final : public LineConsole {
public:
    // Marks in the text handed to the page: a line end of the 80-column rule
    // (the game's own are "\n"), the start of a cleared screen, and the
    // start of a line that is the page's own, not the game's.
    static constexpr std::string_view WRAP_MARK = "\v";
    static constexpr std::string_view CLEAR_MARK = "\f";
    static constexpr std::string_view OWN_LINE_MARK = "\x1e";

    void clearScreen() override;

    // Says that the game is over and waits for the key that starts another.
    void awaitNewGame();

    // Ends this instance of the game's code, with what it wrote handed to
    // the page and its line ended, as the next program start would end it:
    // the page starts another instance, which begins at column 0. Nothing
    // of this one runs again.
    [[noreturn]] void endInstance();

    // Drops what the game writes up to its first wait: a game started at a
    // kept prompt, whose story, that prompt too, the page shows already.
    void showNothingUntilWait() { shown_ = false; }

protected:
    void emitWrap() override { emit(WRAP_MARK); }
    void flush() override;
    std::optional<std::string> nextLine() override;
    void wait(int shortPauses) override;

private:
    bool shown_ = true;
};

} // namespace bosco
