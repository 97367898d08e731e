#include "platform/posix/KeyDecoder.hpp"

#include "console/Utf8.hpp"

#include <thread>

namespace bosco {

namespace {

constexpr int ESC_BYTE = 0x1b;
constexpr int CTRL_C_BYTE = 0x03;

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

bool KeyDecoder::discardUntil(Clock::time_point deadline) {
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
        if (byte == CTRL_C_BYTE) {
            return true;
        }
    }
}

} // namespace bosco
