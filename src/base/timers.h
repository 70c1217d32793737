// Frame-time timers: records the caller owns and counts down by the frame
// time (seconds). A timer fires on the call whose result is 0.
#pragma once

struct T_Period_Timer {
  double Remaining = 0;  // time left before it fires
  double Elapsed = 0;    // time since the last re-arm, never above one period
};

struct T_Sum_Timer {
  double Remaining = 0;
  double Period = 0;  // the period given at the last call
  double Sum = 0;     // time summed since the last re-arm, not capped
};

struct T_Countdown {
  double Remaining = 0;
  double Period = 0;  // the value given at the last call, kept for the owner
};

// Left with this much, a period timer fires on its next tick: a timer that
// is due at once.
inline constexpr double TIMER_DUE = 1e-6;

// Re-arming period timer: re-arms on the call after it fired.
float TimerTick(T_Period_Timer& timer, float frameTime, float period);
// Period timer with a running sum; after a re-arming call Sum holds twice
// that call's frame time. With period 0 every call re-arms and returns 0.
double TimerTickSum(T_Sum_Timer& timer, double frameTime, double period);
// One-shot countdown: the owner starts it by writing Remaining.
float CountdownTick(T_Countdown& timer, float frameTime, float value);
