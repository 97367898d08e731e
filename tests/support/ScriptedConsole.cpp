/*
 * Records clears, pauses and the part already taken as byte offsets into one growing transcript,
 * which is never cut.
 */
#include "support/ScriptedConsole.hpp"

namespace bosco {

std::string ScriptedConsole::takeOutput() {
    auto recent = transcript_.substr(taken_);
    taken_ = transcript_.size();
    return recent;
}

void ScriptedConsole::clearScreen() {
    clears_.push_back(transcript_.size());
    // Text after a clear starts at the left edge again.
    column_ = 0;
}

std::optional<std::string> ScriptedConsole::nextLine() {
    if (input_.empty()) {
        return std::nullopt;
    }
    auto line = std::move(input_.front());
    input_.pop_front();
    return line;
}

void ScriptedConsole::wait(int shortPauses) {
    pauses_.push_back({transcript_.size(), shortPauses});
}

} // namespace bosco
