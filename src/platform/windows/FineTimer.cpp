/*
 * Wraps each pipe-console pause in a one-millisecond timer request, released even if the pause
 * throws.
 */
#include "platform/windows/FineTimer.hpp"

#include <timeapi.h>

namespace bosco {

UINT(WINAPI* beginTimerPeriod)(UINT milliseconds) = timeBeginPeriod;
UINT(WINAPI* endTimerPeriod)(UINT milliseconds) = timeEndPeriod;

FineTimer::FineTimer() {
    beginTimerPeriod(1);
}

FineTimer::~FineTimer() {
    // Windows needs the same period as the begin call.
    endTimerPeriod(1);
}

void WindowsPipeConsole::wait(int shortPauses) {
    const FineTimer timer;
    PipeConsole::wait(shortPauses);
}

} // namespace bosco
