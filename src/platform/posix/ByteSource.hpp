#pragma once

#include <chrono>
#include <optional>

namespace bosco {

// Where the keyboard's bytes come from: the terminal, or a script in the tests.
class ByteSource {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int TIMEOUT = -1;
    static constexpr int END = -2;

    virtual ~ByteSource() = default;
    // The next byte (0 to 255); TIMEOUT when none came by the deadline; END
    // once the input has ended, and from then on. No deadline: wait for ever.
    // Time the program spends stopped during the call moves the deadline on.
    virtual int nextByte(std::optional<Clock::time_point> deadline) = 0;
    // How long the program has stood stopped (suspended from the shell) so
    // far. A wait made of several reads moves its deadline on by what this
    // grows, so that time spent stopped is not taken for time waited.
    virtual Clock::duration timeStopped() const { return Clock::duration::zero(); }
};

} // namespace bosco
