#include "platform/posix/Descriptors.hpp"
#include "platform/terminal/PipeConsole.hpp"

#include <cerrno>

#include <termios.h>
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
    void write(std::string_view bytes) override { writeOut(bytes); }
    // A terminal that takes no escape sequences (TERM=dumb) gets this
    // console, and in its usual settings it echoes each line itself.
    bool showsTyping() const override {
        struct termios settings {};
        return isatty(STDOUT_FILENO) && tcgetattr(STDIN_FILENO, &settings) == 0 &&
               (settings.c_lflag & ECHO) != 0;
    }
};

} // namespace

PipeConsole::PipeConsole() : PipeConsole(std::make_unique<DescriptorChannel>()) {}

} // namespace bosco
