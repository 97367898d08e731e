#include "platform/terminal/LineEditor.hpp"

#include "console/TypedText.hpp"

#include <algorithm>

namespace bosco {

void LineEditor::emit(std::string_view bytes) {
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

void LineEditor::clearScreen() {
    clearWholeScreen();
    column_ = 0;
    line_.clear();
}

void LineEditor::interrupt() {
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

void LineEditor::rewriteEntry(std::string text) {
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
    if (up > 0) {
        moveUp(up);
    }
    toRowStart();
    eraseBelow();

    const auto head = prefixBytes(entry_.lineBefore, static_cast<std::size_t>(startRow * width));
    line_ = entry_.lineBefore.substr(0, head);
    column_ = static_cast<int>(characterCount(line_));
    writeWrapped(std::string_view(entry_.lineBefore).substr(head));
    entry_.text = std::move(text);
    entry_.characters = characterCount(entry_.text);
    writeWrapped(entry_.text);
}

void LineEditor::showAgain() {
    // The shell has left the cursor at the start of an empty line; should
    // anything stand there, it goes.
    toRowStart();
    eraseRowRest();
    const std::string before = entry_.open ? entry_.lineBefore : line_;
    line_.clear();
    column_ = 0;
    writeWrapped(before);
    if (entry_.open) {
        writeWrapped(entry_.text);
    }
    flush();
}

void LineEditor::askForWideWindow() {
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
        if (awaitKeyOrResize()) {
            // The key only says to go on: it answers nothing else.
            readKey();
            return;
        }
    }
}

std::optional<std::string> LineEditor::readEntry() {
    entry_ = Entry{true, {}, 0, line_, column_};
    struct Closing {
        Entry& entry;
        ~Closing() { entry.open = false; }
    } closing{entry_};
    for (;;) {
        flush();
        const auto key = keySource().nextKey();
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
        } else if (*key == keys::ENTER || *key == keys::LINE_FEED) {
            return entry_.text;
        } else if (*key == keys::DELETE_BACK || *key == keys::BACKSPACE || *key == keys::LEFT ||
                   *key == keys::LEFT_APPLICATION) {
            if (!entry_.text.empty()) {
                rewriteEntry(
                    entry_.text.substr(0, prefixBytes(entry_.text, entry_.characters - 1)));
            }
        } else if (*key == ESC) {
            if (!entry_.text.empty()) {
                rewriteEntry({});
            }
        } else if (isTypedCharacter(*key) && entry_.characters < MAX_ENTRY) {
            // The parser cuts words at blanks alone, so a tab stays in the
            // entry as typed; it shows as a blank.
            entry_.text += *key;
            ++entry_.characters;
            writeWrapped(*key);
        }
    }
}

std::optional<std::string> LineEditor::readKeyPress() {
    const auto key = keySource().nextKey();
    if (!key || *key == CTRL_D) {
        return std::nullopt;
    }
    if (*key == CTRL_C) {
        interrupt();
    }
    if (*key == keys::LINE_FEED) {
        return std::string(ENTER_KEY);
    }
    return key;
}

void LineEditor::wait(int shortPauses) {
    const auto deadline = KeySource::Clock::now() + shortPauses * SHORT_PAUSE;
    // Keys typed during a pause belong to no question yet; they are dropped
    // rather than answering the next one unseen.
    if (keySource().discardUntil(deadline)) {
        interrupt();
    }
}

} // namespace bosco
