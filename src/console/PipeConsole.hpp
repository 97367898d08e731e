#pragma once

#include "console/LineConsole.hpp"

#include <istream>
#include <ostream>

namespace bosco {

// stdin or stdout is not a terminal: lines in, plain text out, real pauses,
// and never an escape sequence.
class PipeConsole : public LineConsole {
public:
    PipeConsole(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    void clearScreen() override;

protected:
    void emit(std::string_view bytes) override { out_ << bytes; }
    void flush() override { out_.flush(); }
    std::optional<std::string> nextLine() override;
    void wait(int shortPauses) override;

private:
    std::istream& in_;
    std::ostream& out_;
};

} // namespace bosco
