#pragma once

#include "platform/terminal/PipeConsole.hpp"

#include <iosfwd>

namespace bosco {

// The pipe console on a pair of streams, written through as the text comes,
// so a test may look at the output between one read and the next.
class StreamPipeConsole final : public PipeConsole {
public:
    StreamPipeConsole(std::istream& in, std::ostream& out);

protected:
    void emit(std::string_view bytes) override {
        PipeConsole::emit(bytes);
        flush();
    }
};

} // namespace bosco
