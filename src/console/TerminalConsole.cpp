#include "console/TerminalConsole.hpp"

#include "console/FileServices.hpp"
#include "console/TerminalDevice.hpp"

#include <algorithm>
#include <thread>

#include <unistd.h>

namespace bosco {

namespace {

constexpr int ESC_BYTE = 0x1b;

bool isContinuation(int byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

int KeyDecoder::take(std::optional<ByteSource::Clock::time_point> deadline) {
    if (!pending_.empty()) {
        const int byte = pending_.front();
        pending_.pop_front();
        return byte;
    }
    return source_.nextByte(deadline);
}

std::optional<std::string> KeyDecoder::nextKey() {
    const int first = take(std::nullopt);
    if (first < 0) {
        return std::nullopt;
    }
    return decodeFrom(first);
}

std::string KeyDecoder::decodeFrom(int first) {
    std::string key(1, static_cast<char>(first));
    if (first == ESC_BYTE) {
        const int next = takeSoon();
        if (next < 0) {
            return key;
        }
        if (next == '[') {
            key += '[';
            readControlSequence(key);
        } else if (next == 'O') {
            key += 'O';
            const int final = takeSoon();
            if (final >= 0) {
                key += static_cast<char>(final);
            }
        } else {
            // Alt held down prefixes the key with an Esc: one key, not an Esc
            // that would wipe the entry followed by a letter.
            key += decodeFrom(next);
        }
        return key;
    }
    readCharacterTail(key, first);
    return key;
}

void KeyDecoder::readControlSequence(std::string& key) {
    int byte = takeSoon();
    if (byte == '[') {
        // The Linux console's F1 to F5: ESC [ [ and one letter.
        key += '[';
        byte = takeSoon();
        if (byte >= 0) {
            key += static_cast<char>(byte);
        }
        return;
    }
    while (byte >= 0) {
        if (byte >= 0x40 && byte <= 0x7E) {
            key += static_cast<char>(byte);
            return;
        }
        if (byte < 0x20 || byte > 0x3F) {
            // Not part of a sequence: the sequence was cut short and this
            // byte is the next key.
            pending_.push_back(byte);
            return;
        }
        key += static_cast<char>(byte);
        byte = takeSoon();
    }
}

void KeyDecoder::readCharacterTail(std::string& key, int lead) {
    // The same reading as characterBytes, so a character is one key exactly
    // when it is one column.
    for (auto count = utf8Length(static_cast<unsigned char>(lead)) - 1; count > 0; --count) {
        const int byte = takeSoon();
        if (byte < 0) {
            return;
        }
        if (!isContinuation(byte)) {
            pending_.push_back(byte);
            return;
        }
        key += static_cast<char>(byte);
    }
}

bool KeyDecoder::discardUntil(ByteSource::Clock::time_point deadline) {
    pending_.clear();
    const auto stoppedBefore = source_.timeStopped();
    for (;;) {
        const auto due = deadline + (source_.timeStopped() - stoppedBefore);
        const int byte = source_.nextByte(due);
        if (byte == ByteSource::TIMEOUT) {
            return false;
        }
        if (byte == ByteSource::END) {
            std::this_thread::sleep_until(due);
            return false;
        }
        if (byte == KeyboardConsole::CTRL_C[0]) {
            return true;
        }
    }
}

bool isPrintableKey(std::string_view key) {
    if (key.empty() || characterBytes(key) != key.size()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(key[0]);
    if (key.size() == 1) {
        return lead >= 0x20 && lead < 0x7F;
    }
    // C0 and C1 would be overlong forms; C2 80 to C2 9F are the C1 controls;
    // past F4 lies nothing Unicode defines.
    const auto second = static_cast<unsigned char>(key[1]);
    return lead >= 0xC2 && lead <= 0xF4 && !(lead == 0xC2 && second < 0xA0);
}

void KeyboardConsole::emit(std::string_view bytes) {
    if (const auto end = bytes.rfind('\n'); end != std::string_view::npos) {
        line_.assign(bytes.substr(end + 1));
    } else {
        line_ += bytes;
    }
    if (bytes.find('\t') == std::string_view::npos) {
        write(bytes);
        return;
    }
    // A tab is one character and one column like any other; the screen's own
    // tab stops would put everything after it elsewhere.
    std::string shown(bytes);
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    write(shown);
}

void KeyboardConsole::clearScreen() {
    write("\x1b[2J\x1b[H");
    column_ = 0;
    line_.clear();
}

void KeyboardConsole::interrupt() {
    if (column_ > 0) {
        newLine();
    }
    flush();
    endProgram(INTERRUPTED);
}

namespace {

// Where the text after a line start stands on a screen `width` columns wide
// that wraps by itself: how many rows down the cursor is after `columns`
// characters. After a full row the cursor waits on its last column until the
// next character comes.
int rowOfCursor(int columns, int width) {
    return columns == 0 ? 0 : (columns - 1) / width;
}

} // namespace

void KeyboardConsole::rewriteEntry(std::string text) {
    // Everything from the row on which the entry starts is written again;
    // where that row is depends on how the screen wrapped what stands before
    // the cursor, which is counted here at the screen's width.
    const int width = std::max(1, screenWidth());
    const int rowsPerLine = rowOfCursor(WIDTH, width) + 1;
    int lines = 0;
    int column = entry_.startColumn;
    for (std::size_t i = 0; i < entry_.characters; ++i) {
        if (column >= WIDTH) {
            ++lines;
            column = 0;
        }
        ++column;
    }
    const int startRow = rowOfCursor(entry_.startColumn, width);
    const int up = lines * rowsPerLine + rowOfCursor(column, width) - startRow;
    std::string moves = up > 0 ? "\x1b[" + std::to_string(up) + "A" : "";
    moves += "\r\x1b[J";
    write(moves);

    const auto head = prefixBytes(entry_.lineBefore, static_cast<std::size_t>(startRow * width));
    line_ = entry_.lineBefore.substr(0, head);
    column_ = static_cast<int>(characterCount(line_));
    writeWrapped(std::string_view(entry_.lineBefore).substr(head));
    entry_.text = std::move(text);
    entry_.characters = characterCount(entry_.text);
    writeWrapped(entry_.text);
}

void KeyboardConsole::showAgain() {
    // The shell has left the cursor at the start of an empty line; should
    // anything stand there, it goes.
    write("\r\x1b[K");
    const std::string before = entry_.open ? entry_.lineBefore : line_;
    line_.clear();
    column_ = 0;
    writeWrapped(before);
    if (entry_.open) {
        writeWrapped(entry_.text);
    }
    flush();
}

std::optional<std::string> KeyboardConsole::readEntry() {
    entry_ = Entry{true, {}, 0, line_, column_};
    struct Closing {
        Entry& entry;
        ~Closing() { entry.open = false; }
    } closing{entry_};
    for (;;) {
        flush();
        const auto key = keys_.nextKey();
        if (!key) {
            return std::nullopt;
        }
        if (*key == CTRL_C) {
            interrupt();
        }
        if (*key == CTRL_D) {
            if (entry_.text.empty()) {
                return std::nullopt;
            }
        } else if (*key == "\r" || *key == "\n") {
            return entry_.text;
        } else if (*key == "\x7f" || *key == "\b" || *key == "\x1b[D" || *key == "\x1bOD") {
            if (!entry_.text.empty()) {
                rewriteEntry(
                    entry_.text.substr(0, prefixBytes(entry_.text, entry_.characters - 1)));
            }
        } else if (*key == ESC) {
            if (!entry_.text.empty()) {
                rewriteEntry({});
            }
        } else if ((isPrintableKey(*key) || *key == TAB) && entry_.characters < MAX_ENTRY) {
            // The parser cuts words at blanks alone, so a tab stays in the
            // entry as typed; it shows as a blank.
            entry_.text += *key;
            ++entry_.characters;
            writeWrapped(*key);
        }
    }
}

std::optional<std::string> KeyboardConsole::readKeyPress() {
    const auto key = keys_.nextKey();
    if (!key || *key == CTRL_D) {
        return std::nullopt;
    }
    if (*key == CTRL_C) {
        interrupt();
    }
    if (*key == "\n") {
        return std::string(ENTER_KEY);
    }
    return key;
}

void KeyboardConsole::wait(int shortPauses) {
    const auto deadline = ByteSource::Clock::now() + shortPauses * SHORT_PAUSE;
    // Keys typed during a pause belong to no question yet; they are dropped
    // rather than answering the next one unseen.
    if (keys_.discardUntil(deadline)) {
        interrupt();
    }
}

TerminalConsole::TerminalConsole()
    : KeyboardConsole(std::make_unique<DescriptorSource>(STDIN_FILENO, terminal::open(),
                                                         [this] { return attendToSignals(); })) {
    keyboard_ = &static_cast<DescriptorSource&>(source());
    terminal::enterRawMode();
}

TerminalConsole::~TerminalConsole() {
    flush();
    terminal::close();
}

void TerminalConsole::flush() {
    // When the terminal is gone, what was not written cannot be.
    writeAll(STDOUT_FILENO, output_);
    output_.clear();
}

ByteSource::Clock::duration TerminalConsole::attendToSignals() {
    ByteSource::Clock::duration stopped{};
    bool resumed = false;
    for (auto notes = terminal::takeNotes(); notes.any(); notes = terminal::takeNotes()) {
        if (notes.stop) {
            flush();
            stopped += terminal::stopProgram();
            // Back in raw mode even when the system refused to stop us.
            terminal::enterRawMode();
        }
        if (notes.resumed) {
            resumed = true;
            terminal::enterRawMode();
        }
    }
    if (resumed) {
        showAgain();
    }
    return stopped;
}

int TerminalConsole::screenWidth() const {
    // Asked anew each time rather than kept from the last SIGWINCH: the
    // screen has rewrapped by the time the signal comes, and a key pressed
    // meanwhile must be erased at the new width already.
    const int width = terminal::windowWidth();
    return width > 0 ? width : WIDTH;
}

void TerminalConsole::clearScreen() {
    if (!windowChecked_) {
        windowChecked_ = true;
        askForWideWindow();
    }
    KeyboardConsole::clearScreen();
}

void TerminalConsole::askForWideWindow() {
    if (screenWidth() >= WIDTH) {
        return;
    }
    // Short lines, so that even a narrow window shows them whole.
    printText("La finestra è troppo stretta:");
    newLine();
    printText("allargala ad almeno 80 colonne,");
    newLine();
    printText("o premi un tasto per giocare lo stesso.");
    flush();
    while (screenWidth() < WIDTH) {
        if (keyboard_->waitForByte()) {
            // The key only says to go on: it answers nothing else.
            readKey();
            return;
        }
    }
}

std::optional<std::string> TerminalConsole::readEntry() {
    auto entry = KeyboardConsole::readEntry();
    if (!entry) {
        terminal::restoreSettings();
    }
    return entry;
}

std::optional<std::string> TerminalConsole::readKeyPress() {
    auto key = KeyboardConsole::readKeyPress();
    if (!key) {
        terminal::restoreSettings();
    }
    return key;
}

} // namespace bosco
