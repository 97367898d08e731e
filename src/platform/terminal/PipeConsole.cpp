#include "platform/terminal/PipeConsole.hpp"

#include "console/TypedText.hpp"

#include <chrono>
#include <cstring>
#include <thread>

namespace bosco {

PipeConsole::PipeConsole(std::unique_ptr<PipeChannel> channel) : channel_(std::move(channel)) {}

PipeConsole::~PipeConsole() {
    flush();
}

void PipeConsole::flush() {
    if (!output_.empty()) {
        channel_->write(output_);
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
        if (end != nullptr) {
            line.append(start, static_cast<std::size_t>(end - start));
            next_ += static_cast<std::size_t>(end - start) + 1;
            break;
        }
        line.append(start, available);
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
