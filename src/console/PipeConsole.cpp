#include "console/PipeConsole.hpp"

#include <algorithm>

namespace bosco {

void PipeConsole::clearScreen() {
    // Nothing to clear in a transcript; keep what follows on a line of its own.
    if (column_ > 0) {
        newLine();
    }
}

std::optional<std::string> PipeConsole::nextLine() {
    std::string line;
    if (!std::getline(in_, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // Control characters other than the tab would reach the screen raw.
    std::erase_if(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
    return line;
}

void PipeConsole::wait(int shortPauses) {
    sleepShortPauses(shortPauses);
}

} // namespace bosco
