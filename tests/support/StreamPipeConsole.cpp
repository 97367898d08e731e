/*
 * Adapts a pair of standard streams to the channel a pipe console works on; the streams are held
 * by reference and must outlive the console.
 */
#include "support/StreamPipeConsole.hpp"

#include <istream>
#include <ostream>

namespace bosco {

namespace {

class StreamChannel final : public PipeChannel {
public:
    StreamChannel(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    std::size_t read(char* buffer, std::size_t size) override {
        in_.read(buffer, static_cast<std::streamsize>(size));
        // At the end of the stream the count falls short of size, down to 0.
        return static_cast<std::size_t>(in_.gcount());
    }
    void write(std::string_view bytes) override { out_ << bytes << std::flush; }

private:
    std::istream& in_;
    std::ostream& out_;
};

} // namespace

StreamPipeConsole::StreamPipeConsole(std::istream& in, std::ostream& out)
    : PipeConsole(std::make_unique<StreamChannel>(in, out)) {}

} // namespace bosco
