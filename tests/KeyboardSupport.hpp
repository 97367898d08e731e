#pragma once

// Helpers of the keyboard's tests: bytes typed in bursts, a keyboard console
// that writes into a string, and just enough of a terminal to replay it.

#include "platform/posix/ByteSource.hpp"
#include "platform/posix/KeyboardConsole.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bosco {

inline const std::string PROMPT = "Cosa devo fare ";
inline const std::string SHOWN = PROMPT + "? ";

// Keys as a person types them: each burst arrives at once, and a pause longer
// than any escape sequence's gap separates one burst from the next.
class BurstSource : public ByteSource {
public:
    explicit BurstSource(const std::vector<std::string>& bursts) {
        for (const auto& burst : bursts) {
            for (const char c : burst) {
                bytes_.push_back(static_cast<unsigned char>(c));
            }
            bytes_.push_back(GAP);
        }
    }

    // Called with its number as each burst is about to be read, and once
    // more, after the last, when the input is about to end.
    std::function<void(std::size_t)> beforeBurst;

    int nextByte(std::optional<Clock::time_point> deadline) override {
        if (atBurstStart_ && beforeBurst) {
            atBurstStart_ = false;
            beforeBurst(burst_++);
        }
        while (!bytes_.empty()) {
            const int byte = bytes_.front();
            bytes_.pop_front();
            if (byte != GAP) {
                return byte;
            }
            atBurstStart_ = true;
            if (deadline) {
                return TIMEOUT;
            }
            if (beforeBurst) {
                atBurstStart_ = false;
                beforeBurst(burst_++);
            }
        }
        return END;
    }

private:
    static constexpr int GAP = -100;
    std::deque<int> bytes_;
    bool atBurstStart_ = true;
    std::size_t burst_ = 0;
};

class KeyboardScreen : public KeyboardConsole {
public:
    explicit KeyboardScreen(const std::vector<std::string>& bursts, int width = WIDTH)
        : KeyboardScreen(std::make_unique<BurstSource>(bursts), width) {}
    explicit KeyboardScreen(std::unique_ptr<ByteSource> source, int width = WIDTH)
        : KeyboardConsole(std::move(source)), width_(width) {}

    using KeyboardConsole::showAgain;

    std::string output;
    // How much of the output has been flushed to the screen.
    std::size_t flushed = 0;

protected:
    void write(std::string_view bytes) override { output += bytes; }
    void flush() override { flushed = output.size(); }
    int screenWidth() const override { return width_; }

private:
    int width_;
};

// Just enough of a terminal to replay what the console writes: characters
// with the deferred wrap of the last column, CR LF for a line end, and the few
// cursor and erase sequences the line editor uses.
class Screen {
public:
    explicit Screen(std::string_view bytes, int width = Console::WIDTH) : width_(width) {
        while (!bytes.empty()) {
            if (bytes.front() == '\x1b') {
                bytes.remove_prefix(control(bytes));
            } else if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                column_ = 0;
                ++row_;
                wrapPending_ = false;
            } else if (bytes.front() == '\r') {
                bytes.remove_prefix(1);
                column_ = 0;
                wrapPending_ = false;
            } else {
                const auto length = characterBytes(bytes);
                put(std::string(bytes.substr(0, length)));
                bytes.remove_prefix(length);
            }
        }
    }

    std::vector<std::string> rows() const {
        std::vector<std::string> result;
        for (const auto& cells : cells_) {
            std::string text;
            for (const auto& cell : cells) {
                text += cell;
            }
            result.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        while (static_cast<int>(result.size()) <= row_) {
            result.emplace_back();
        }
        return result;
    }
    int row() const { return row_; }
    int column() const { return column_; }

private:
    std::vector<std::string>& line(int row) {
        while (static_cast<int>(cells_.size()) <= row) {
            cells_.emplace_back(width_, " ");
        }
        return cells_[static_cast<std::size_t>(row)];
    }

    void put(const std::string& character) {
        if (wrapPending_) {
            column_ = 0;
            ++row_;
            wrapPending_ = false;
        }
        line(row_)[static_cast<std::size_t>(column_)] = character;
        if (column_ == width_ - 1) {
            wrapPending_ = true;
        } else {
            ++column_;
        }
    }

    std::size_t control(std::string_view bytes) {
        if (bytes.size() < 3 || bytes[1] != '[') {
            ADD_FAILURE() << "unexpected escape sequence";
            return bytes.size();
        }
        std::size_t end = 2;
        while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) {
            ++end;
        }
        const auto parameter = bytes.substr(2, end - 2);
        const int given = parameter.empty() ? 0 : std::stoi(std::string(parameter));
        const int count = parameter.empty() ? 1 : given;
        wrapPending_ = false;
        switch (bytes[end]) {
        case 'A':
            row_ = std::max(0, row_ - count);
            break;
        case 'G':
            column_ = count - 1;
            break;
        case 'K':
            clearRow(row_, column_);
            break;
        case 'J':
            if (given == 2) {
                cells_.clear();
                break;
            }
            clearRow(row_, column_);
            for (int row = row_ + 1; row < static_cast<int>(cells_.size()); ++row) {
                clearRow(row, 0);
            }
            break;
        case 'H':
            row_ = 0;
            column_ = 0;
            break;
        default:
            ADD_FAILURE() << "unexpected escape sequence ending in " << bytes[end];
        }
        return end + 1;
    }

    void clearRow(int row, int from) {
        for (int c = from; c < width_; ++c) {
            line(row)[static_cast<std::size_t>(c)] = " ";
        }
    }

    int width_;
    std::vector<std::vector<std::string>> cells_;
    int row_ = 0;
    int column_ = 0;
    bool wrapPending_ = false;
};

// The rows a screen `width` columns wide shows for a text that the console
// breaks after the 80th column and the screen wraps again at its own edge.
std::vector<std::string> rowsAt(std::string_view text, int width);

// The rows without the blank ones at the end.
std::vector<std::string> withoutBlankEnd(std::vector<std::string> rows);

} // namespace bosco
