#pragma once

#include "platform/posix/ByteSource.hpp"
#include "platform/posix/KeyDecoder.hpp"
#include "platform/terminal/LineEditor.hpp"

#include <memory>

namespace bosco {

// The line editor on a terminal's keyboard: its bytes, decoded into keys.
// Kept apart from the tty itself so it can be run on scripted bytes.
class KeyboardConsole : public LineEditor {
public:
    explicit KeyboardConsole(std::unique_ptr<ByteSource> source)
        : source_(std::move(source)), keys_(*source_) {}

protected:
    KeySource& keySource() final { return keys_; }
    ByteSource& source() { return *source_; }

private:
    std::unique_ptr<ByteSource> source_;
    KeyDecoder keys_;
};

} // namespace bosco
