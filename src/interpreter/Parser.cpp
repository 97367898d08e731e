/*
 * Turns a typed line into a verb and a noun. readCommand supplies the line in upper case,
 * WordScanner cuts it and looks each word up in the vocabulary, and parseCommand takes the first
 * word as the verb, then the next one that is no direction as the noun.
 */
#include "interpreter/Parser.hpp"

#include <algorithm>

namespace bosco {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\'';
}

std::string complaint(std::string_view opening, std::string_view word) {
    std::string message;
    message.reserve(opening.size() + word.size() + 2);
    message += opening;
    message += word;
    message += "'.";
    return message;
}

} // namespace

std::string readCommand(Console& console) {
    std::string line;
    // Only an empty line asks again; one of blanks alone goes through and gets "- Beh ?" from
    // parseCommand.
    while (line.empty()) {
        line = console.inputLine("Cosa devo fare ");
    }
    for (char& c : line) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    console.newLine();
    return line;
}

int lookupWord(const World& world, std::string_view word) {
    const auto& words = world.vocabulary;
    // The search relies on the vocabulary being sorted by this same comparison; an entry out of
    // order may not be found.
    const auto found = std::lower_bound(
        words.begin(), words.end(), word,
        [](const WordEntry& entry, std::string_view wanted) { return entry.word < wanted; });
    return found != words.end() && found->word == word ? found->code : NO_WORD;
}

ScannedWord WordScanner::nextWord() {
    const char* const line = line_.data();
    const std::size_t length = line_.size();
    std::size_t pos = scanPos_;
    ScannedWord word{{}, FILLER_CODE};
    // At the end of the line the word is empty, and the loop ends only because the lookup gives no
    // filler code for it.
    while (word.code == FILLER_CODE) {
        while (pos < length && isSeparator(line[pos])) {
            ++pos;
        }
        const auto start = pos;
        while (pos < length && !isSeparator(line[pos])) {
            ++pos;
        }
        word.text = std::string_view(line + start, pos - start);
        word.code = lookupWord(world_, word.text);
    }
    scanPos_ = pos;
    return word;
}

ParsedCommand parseCommand(const World& world, std::string_view commandLine) {
    WordScanner scanner(world, commandLine);
    ParsedCommand command;

    auto verb = scanner.nextWord();
    command.verbWord = verb.text;
    command.verbCode = verb.code;
    if (verb.text.empty()) {
        command.message = "- Beh ?";
        return command;
    }
    // Tested before the lookup, so a word ending in RE gets this answer whether the vocabulary has
    // it or not.
    if (verb.text.size() >= 2 && verb.text.ends_with("RE")) {
        command.message = "- Dammi del tu, per favore.";
        return command;
    }
    if (verb.code == NO_WORD) {
        command.message = complaint("- Non conosco il verbo '", verb.text);
        return command;
    }

    // Directions drop out before the noun as the fillers do: "A" and "E" are
    // also the preposition and the conjunction.
    ScannedWord noun;
    // NO_WORD has to end the loop: the scanner gives it again and again at the end of the line.
    do {
        noun = scanner.nextWord();
    } while (noun.code != NO_WORD && noun.code <= LAST_DIRECTION);
    command.nounWord = noun.text;
    command.nounCode = noun.code;
    // A verb alone is no error.
    if (noun.code == NO_WORD && !noun.text.empty()) {
        command.message = complaint("- Non conosco la parola '", noun.text);
    }
    return command;
}

} // namespace bosco
