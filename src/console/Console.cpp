#include "console/Console.hpp"

#include <algorithm>

namespace bosco {

std::string firstField(std::string_view line) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    line.remove_prefix(start);
    if (line.front() == '"') {
        line.remove_prefix(1);
        return std::string(line.substr(0, line.find('"')));
    }
    return std::string(line.substr(0, line.find(',')));
}

void Console::wrapLine() {
    emitWrap();
    column_ = 0;
}

namespace {

// How many of the first `limit` bytes are ASCII: nearly all the game's text
// is, and every ASCII byte is one column. Counting a character at a time
// instead costs a command 88% more instructions.
std::size_t asciiPrefix(const char* text, std::size_t limit) {
    std::size_t count = 0;
    while (count < limit && static_cast<unsigned char>(text[count]) < 0x80) {
        ++count;
    }
    return count;
}

} // namespace

void Console::writeWrapped(std::string_view text) {
    while (!text.empty()) {
        if (column_ >= WIDTH) {
            wrapLine();
        }
        // The longest stretch that fits the rest of the line.
        std::size_t bytes = 0;
        while (column_ < WIDTH && bytes < text.size()) {
            const std::size_t limit =
                std::min(text.size() - bytes, static_cast<std::size_t>(WIDTH - column_));
            const std::size_t ascii = asciiPrefix(text.data() + bytes, limit);
            bytes += ascii;
            column_ += static_cast<int>(ascii);
            if (ascii < limit) {
                bytes += characterBytes(text.substr(bytes));
                ++column_;
            }
        }
        emit(text.substr(0, bytes));
        text.remove_prefix(bytes);
    }
}

void Console::printText(std::string_view text) {
    const auto room = static_cast<std::size_t>(WIDTH - column_);
    // Most texts are short ASCII that fits the rest of the line.
    if (text.size() <= room && asciiPrefix(text.data(), text.size()) == text.size()) {
        if (!text.empty()) {
            emit(text);
            column_ += static_cast<int>(text.size());
        }
        return;
    }
    // A text has no more characters than bytes, so one that fits in bytes
    // needs no counting.
    if (text.size() > room) {
        const auto length = characterCount(text);
        if (length > room && length <= WIDTH) {
            wrapLine();
        }
    }
    writeWrapped(text);
}

void Console::printNumber(long value) {
    // Filled from the end, digit by digit from the magnitude, so the smallest
    // long is safe too.
    char text[24];
    char* start = text + sizeof text;
    *--start = ' ';
    unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    *--start = value < 0 ? '-' : ' ';
    printText(std::string_view(start, static_cast<std::size_t>(text + sizeof text - start)));
}

void Console::newLine() {
    if (!lineEnded_ || column_ > 0) {
        emit("\n");
    }
    lineEnded_ = false;
    column_ = 0;
}

std::string Console::inputLine(std::string_view prompt, Awaited awaited) {
    printText(prompt);
    printText("? ");
    awaited_ = awaited;
    flush();
    if (const auto entry = readEntry()) {
        newLine();
        return firstField(*entry);
    }
    endOfInput();
}

std::string Console::readKey() {
    awaited_ = Awaited::KEY;
    flush();
    if (auto key = readKeyPress()) {
        return std::move(*key);
    }
    endOfInput();
}

void Console::endOfInput() {
    if (column_ > 0) {
        newLine();
    }
    flush();
    endProgram(0);
}

void Console::pause(int shortPauses) {
    if (shortPauses <= 0) {
        return;
    }
    flush();
    wait(shortPauses);
}

} // namespace bosco
