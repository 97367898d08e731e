#include "platform/posix/PipeConsole.hpp"

#include "platform/posix/Descriptors.hpp"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace bosco {

namespace {

class DescriptorChannel final : public PipeChannel {
public:
    std::size_t read(char* buffer, std::size_t size) override {
        for (;;) {
            const auto got = ::read(STDIN_FILENO, buffer, size);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // A read error ends the input as its end does.
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
    }
    // When stdout is gone, what was not written cannot be.
    void write(std::string_view bytes) override { writeAll(STDOUT_FILENO, bytes); }
};

} // namespace

PipeConsole::PipeConsole() : PipeConsole(std::make_unique<DescriptorChannel>(), false) {}

PipeConsole::PipeConsole(std::unique_ptr<PipeChannel> channel, bool writeThrough)
    : channel_(std::move(channel)) {
    writeThrough_ = writeThrough;
}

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

void dropControlCharacters(std::string& line) {
    // The kept bytes are written back over the line. A C1 character is C2
    // followed by 80 to 9F; the lead is taken back when its second byte comes,
    // so no C1 pair can form from the bytes around one that was dropped.
    std::size_t kept = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            continue;
        }
        if (byte >= 0x80 && byte <= 0x9F && kept > 0 &&
            static_cast<unsigned char>(line[kept - 1]) == 0xC2) {
            --kept;
            continue;
        }
        line[kept++] = c;
    }
    line.resize(kept);
}

void PipeConsole::wait(int shortPauses) {
    sleepShortPauses(shortPauses);
}

} // namespace bosco
