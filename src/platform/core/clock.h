// The game's clock: real time, or virtual time that only moves when told
// (headless runs with a fixed frame time). Sleeps advance virtual time
// instead of blocking.
#pragma once

namespace platform {

// Seconds since the clock started (real) or since virtual time was switched on.
double ClockSeconds();
void UseVirtualClock(bool on);
bool IsVirtualClock();
void AdvanceVirtualClock(double seconds);
// Blocks for ms milliseconds, or advances the virtual clock by as much.
void SleepMs(int ms);

}  // namespace platform
