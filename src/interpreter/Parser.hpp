#pragma once

#include "console/Console.hpp"
#include "world/World.hpp"

#include <string>
#include <string_view>

namespace bosco {

// The prompt until a non-empty line comes; then the line folded to upper
// case (a to z only) and one blank line.
std::string readCommand(Console& console);

// Binary search of the vocabulary, byte-wise; NO_WORD when absent.
int lookupWord(const World& world, std::string_view word);

// A word of the command line, viewed in place.
struct ScannedWord {
    std::string_view text;
    int code = NO_WORD;
};

// Cuts a command line into words at blanks and apostrophes, skipping the
// filler words; the empty word with code 0 at the end of the line.
class WordScanner {
public:
    WordScanner(const World& world, std::string_view commandLine)
        : world_(world), line_(commandLine) {}

    ScannedWord nextWord();

private:
    const World& world_;
    std::string_view line_;
    std::size_t scanPos_ = 0;
};

// The words are views into the command line it was parsed from.
struct ParsedCommand {
    std::string message; // a complaint for the message slot; empty when understood
    std::string_view verbWord;
    int verbCode = NO_WORD;
    std::string_view nounWord;
    int nounCode = NO_WORD;

    bool understood() const { return message.empty(); }
};

ParsedCommand parseCommand(const World& world, std::string_view commandLine);

} // namespace bosco
