#pragma once

#include "platform/posix/ByteSource.hpp"
#include "platform/terminal/KeySource.hpp"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace bosco {

// Turns the keyboard's bytes into keys: one UTF-8 character, or one whole
// escape sequence, so an arrow or F1 is one key like a letter is.
class KeyDecoder final : public KeySource {
public:
    // A terminal sends the bytes of one key together; an Esc followed by
    // nothing for this long was the Esc key itself.
    static constexpr std::chrono::milliseconds SEQUENCE_GAP{50};

    explicit KeyDecoder(ByteSource& source) : source_(source) {}

    // The bytes of the next key; nullopt at the end of input.
    std::optional<std::string> nextKey() override;
    bool discardUntil(Clock::time_point deadline) override;

private:
    int take(std::optional<ByteSource::Clock::time_point> deadline);
    int takeSoon() { return take(ByteSource::Clock::now() + SEQUENCE_GAP); }
    std::string decodeFrom(int first);
    void readControlSequence(std::string& key);
    void readCharacterTail(std::string& key, int lead);

    ByteSource& source_;
    // A byte read ahead that turned out to begin the next key.
    std::deque<int> pending_;
};

} // namespace bosco
