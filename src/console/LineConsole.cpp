/*
 * Turns each input line into one entry or key press, keeping the column true to the screen.
 */
#include "console/LineConsole.hpp"

namespace bosco {

void LineConsole::lineShown() {
    column_ = 0;
    // The newLine in inputLine then emits nothing, so no blank line appears.
    lineEnded_ = true;
}

std::optional<std::string> LineConsole::readEntry() {
    auto line = nextLine();
    if (!line) {
        return std::nullopt;
    }
    // Bytes are tested but characters cut: 200 two-byte letters lose nothing.
    if (line->size() > MAX_ENTRY) {
        line->resize(prefixBytes(*line, MAX_ENTRY));
    }
    if (typingShown()) {
        lineShown();
    } else {
        writeWrapped(*line);
    }
    return line;
}

std::optional<std::string> LineConsole::readKeyPress() {
    auto line = nextLine();
    if (!line) {
        return std::nullopt;
    }
    if (typingShown()) {
        lineShown();
    }
    if (line->empty()) {
        return std::string(ENTER_KEY);
    }
    // The rest of the line is dropped.
    return line->substr(0, characterBytes(*line));
}

} // namespace bosco
