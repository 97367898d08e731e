#include "console/Console.hpp"

#include <thread>

namespace bosco {

void endProgram(int status) {
    throw ProgramEnd{status};
}

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    return 1;
}

std::size_t characterBytes(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const std::size_t length = utf8Length(static_cast<unsigned char>(text[0]));
    if (length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(characterBytes(text));
        ++count;
    }
    return count;
}

std::size_t prefixBytes(std::string_view text, std::size_t characters) {
    std::size_t bytes = 0;
    while (characters-- > 0 && bytes < text.size()) {
        bytes += characterBytes(text.substr(bytes));
    }
    return bytes;
}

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

void Console::breakLine() {
    emit("\n");
    column_ = 0;
}

void Console::writeWrapped(std::string_view text) {
    while (!text.empty()) {
        if (column_ >= WIDTH) {
            breakLine();
        }
        const auto bytes = characterBytes(text);
        emit(text.substr(0, bytes));
        text.remove_prefix(bytes);
        ++column_;
    }
}

void Console::printText(std::string_view text) {
    const auto length = characterCount(text);
    if (length > static_cast<std::size_t>(WIDTH - column_) && length <= WIDTH) {
        breakLine();
    }
    writeWrapped(text);
}

void Console::printNumber(long value) {
    std::string text = value < 0 ? "-" : " ";
    // Built from the magnitude digit by digit so the smallest long is safe too.
    std::string digits;
    unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    printText(text + digits + " ");
}

void Console::newLine() {
    breakLine();
}

void Console::endOfInput() {
    if (column_ > 0) {
        newLine();
    }
    flush();
    endProgram(0);
}

std::string Console::inputLine(std::string_view prompt) {
    printText(prompt);
    printText("? ");
    flush();
    auto entry = readEntry();
    if (!entry) {
        endOfInput();
    }
    newLine();
    return firstField(*entry);
}

std::string Console::readKey() {
    flush();
    auto key = readKeyPress();
    if (!key) {
        endOfInput();
    }
    return *key;
}

void Console::pause(int shortPauses) {
    if (shortPauses <= 0) {
        return;
    }
    flush();
    wait(shortPauses);
}

void sleepShortPauses(int shortPauses) {
    std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                  shortPauses * Console::SHORT_PAUSE);
}

} // namespace bosco
