#pragma once

#include "platform/terminal/PipeConsole.hpp"

#include <windows.h>

namespace bosco {

// The system's timer ticks every millisecond while a pause lasts, rather
// than every 15.6, so a short pause of 46.875 ms lasts what it does on the
// other systems. Only then: a finer tick costs every program on the machine
// power, and the game spends most of its time waiting for the player.
class FineTimer {
public:
    FineTimer();
    ~FineTimer();
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;
};

// A seam for the tests: the calls that ask for the finer tick and give it
// back, timeBeginPeriod and timeEndPeriod in the game.
extern UINT(WINAPI* beginTimerPeriod)(UINT milliseconds);
extern UINT(WINAPI* endTimerPeriod)(UINT milliseconds);

// The pipe console of the Windows edition, its pauses on the finer tick.
class WindowsPipeConsole final : public PipeConsole {
public:
    using PipeConsole::PipeConsole;

protected:
    void wait(int shortPauses) override;
};

} // namespace bosco
