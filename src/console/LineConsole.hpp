#pragma once

#include "console/Console.hpp"

namespace bosco {

// A console whose every input event is one line: a typed entry is the whole
// line, echoed after its prompt as typed (unless the screen has shown it
// already); a key press is the line's first character, not echoed, and an
// empty line is Enter.
class LineConsole : public Console {
protected:
    // The next input line without its line end; nullopt at the end of input.
    virtual std::optional<std::string> nextLine() = 0;
    // True where the screen shows each line as it is typed, its line end
    // too (a terminal's own echo): then nothing typed is echoed again.
    virtual bool typingShown() const { return false; }

    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;

private:
    // The typed line and its line end are on the screen.
    void lineShown();
};

} // namespace bosco
