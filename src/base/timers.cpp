// The three frame-time timers.
#include "base/timers.h"

// Remaining at exactly 0 means fired or never started, so the call re-arms before counting: period
// 1 with frames of 0.4 gives 0.6, 0.2, 0 (fires), then 0.6 again.
float TimerTick(T_Period_Timer& timer, float frameTime, float period) {
  if (timer.Remaining == 0) {
    timer.Remaining = period;
    timer.Elapsed = 0;
  }
  timer.Remaining -= frameTime;
  timer.Elapsed += frameTime;
  if (timer.Remaining <= 0) timer.Remaining = 0;
  if (timer.Elapsed >= period) timer.Elapsed = period;
  return static_cast<float>(timer.Remaining);
}

double TimerTickSum(T_Sum_Timer& timer, double frameTime, double period) {
  // Sum starts at frameTime and the frame is added again below, which is why it holds twice that
  // frame time after a re-arm.
  if (timer.Remaining == 0 || period == 0) {
    timer.Remaining = period;
    timer.Sum = frameTime;
  }
  timer.Period = period;
  timer.Remaining -= frameTime;
  timer.Sum += frameTime;
  if (timer.Remaining <= 0) timer.Remaining = 0;
  return timer.Remaining;
}

float CountdownTick(T_Countdown& timer, float frameTime, float value) {
  timer.Period = value;
  // A Remaining already at 0 still takes the tick and is clamped back, so it stays at 0 until the
  // owner writes it; value is only stored.
  if (timer.Remaining >= 0) timer.Remaining -= frameTime;
  if (timer.Remaining < 0) timer.Remaining = 0;
  return static_cast<float>(timer.Remaining);
}
