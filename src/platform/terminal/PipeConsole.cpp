#include "platform/terminal/PipeConsole.hpp"

#include "console/TypedText.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

namespace bosco {

namespace {

// What is kept of one line: far more than an entry takes, even of the widest
// characters with control characters between them; the rest of a longer
// line is passed over as it comes, so that a line of any length costs no
// more memory than this.
constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;

} // namespace

PipeConsole::PipeConsole(std::unique_ptr<PipeChannel> channel)
    : channel_(std::move(channel)), typingShown_(channel_->showsTyping()) {}

PipeConsole::~PipeConsole() {
    try {
        flush();
    } catch (const std::exception&) {
        // Said already, or said by whoever ends the program now.
    }
}

void PipeConsole::flush() {
    if (!output_.empty()) {
        try {
            channel_->write(output_);
        } catch (...) {
            // Not tried again on the way out.
            output_.clear();
            throw;
        }
        output_.clear();
    }
}

void PipeConsole::clearScreen() {
    // Nothing to clear in a transcript; keep what follows on a line of its own.
    if (column_ > 0) {
        newLine();
    }
}

std::optional<std::string> PipeConsole::nextLine() {
    std::string line;
    for (;;) {
        if (next_ == filled_) {
            filled_ = ended_ ? 0 : channel_->read(input_, sizeof input_);
            next_ = 0;
            if (filled_ == 0) {
                ended_ = true;
                // A last line without its line end is still a line.
                if (line.empty()) {
                    return std::nullopt;
                }
                break;
            }
        }
        const char* start = input_ + next_;
        const std::size_t available = filled_ - next_;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - start) : available;
        line.append(start, std::min(length, MAX_LINE_BYTES - line.size()));
        if (end != nullptr) {
            next_ += length + 1;
            break;
        }
        next_ = filled_;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    dropControlCharacters(line);
    return line;
}

void PipeConsole::wait(int shortPauses) {
    // One deadline for the whole wait, so a long pause does not drift by the
    // overhead of its steps. Slept until it has passed: a system whose timer
    // counts in coarser steps than the clock may wake a little before it.
    const auto deadline = std::chrono::steady_clock::now() + shortPauses * SHORT_PAUSE;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_until(deadline);
    }
}

} // namespace bosco
