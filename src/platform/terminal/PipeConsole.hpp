#pragma once

#include "console/LineConsole.hpp"

#include <memory>

namespace bosco {

// Where a pipe console's bytes come from and go to: the standard streams, or
// in the tests a seam of their own.
class PipeChannel {
public:
    virtual ~PipeChannel() = default;
    // Up to `size` bytes into `buffer`; 0 once the input has ended.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    virtual void write(std::string_view bytes) = 0;
    // True where the input is a terminal that echoes what is typed onto the
    // screen the output goes to.
    virtual bool showsTyping() const { return false; }
};

// stdin or stdout is not a terminal: lines in, plain text out, real pauses,
// and never an escape sequence.
class PipeConsole : public LineConsole {
public:
    // Standard input and output, read in blocks and written once a flush;
    // each edition defines it with its own streams.
    PipeConsole();
    explicit PipeConsole(std::unique_ptr<PipeChannel> channel);
    ~PipeConsole() override;
    PipeConsole(const PipeConsole&) = delete;
    PipeConsole& operator=(const PipeConsole&) = delete;

    void clearScreen() override;

protected:
    void flush() override;
    std::optional<std::string> nextLine() override;
    bool typingShown() const override { return typingShown_; }
    void wait(int shortPauses) override;

private:
    std::unique_ptr<PipeChannel> channel_;
    bool typingShown_;
    char input_[4096];
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

} // namespace bosco
