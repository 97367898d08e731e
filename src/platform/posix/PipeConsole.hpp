#pragma once

#include "console/LineConsole.hpp"

#include <iosfwd>
#include <memory>

namespace bosco {

// Where a pipe console's bytes come from and go to.
class PipeChannel {
public:
    virtual ~PipeChannel() = default;
    // Up to `size` bytes into `buffer`; 0 once the input has ended.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    virtual void write(std::string_view bytes) = 0;
};

// stdin or stdout is not a terminal: lines in, plain text out, real pauses,
// and never an escape sequence.
class PipeConsole : public LineConsole {
public:
    // Standard input and output, read in blocks and written once a flush.
    PipeConsole();
    // A pair of streams, written through as the text comes, for a caller that
    // looks at the stream between one read and the next.
    PipeConsole(std::istream& in, std::ostream& out);
    ~PipeConsole() override;
    PipeConsole(const PipeConsole&) = delete;
    PipeConsole& operator=(const PipeConsole&) = delete;

    void clearScreen() override;

protected:
    void flush() override;
    std::optional<std::string> nextLine() override;
    void wait(int shortPauses) override;

private:
    PipeConsole(std::unique_ptr<PipeChannel> channel, bool writeThrough);

    std::unique_ptr<PipeChannel> channel_;
    char input_[4096];
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// Drops the control characters, C0 (but the tab) and DEL and C1, that would
// reach the screen raw.
void dropControlCharacters(std::string& line);

} // namespace bosco
