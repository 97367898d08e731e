#pragma once

namespace bosco {

// What the program does when an exception escapes or a noexcept function
// throws: one line on standard error, saying what was thrown, and abort.
[[noreturn]] void sayWhatWasThrownAndAbort() noexcept;

} // namespace bosco
