// Frame-time timers: when they fire and re-arm.
#include <gtest/gtest.h>

#include "base/timers.h"

TEST(TimerTick, FiresOnTheCallThatReachesThePeriodThenRearms) {
  T_Period_Timer t;
  EXPECT_FLOAT_EQ(TimerTick(t, 0.25f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(TimerTick(t, 0.25f, 0.5f), 0.0f);
  EXPECT_DOUBLE_EQ(t.Elapsed, 0.5);
  EXPECT_FLOAT_EQ(TimerTick(t, 0.25f, 0.5f), 0.25f);
  EXPECT_DOUBLE_EQ(t.Elapsed, 0.25);
}

TEST(TimerTick, ZeroPeriodFiresEveryCallAndLongFrameFiresAtOnce) {
  T_Period_Timer t;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TimerTick(t, 0.01f, 0.0f), 0.0f);
  T_Period_Timer u;
  // A 1.0 frame against a 0.3 period fires at once.
  EXPECT_EQ(TimerTick(u, 1.0f, 0.3f), 0.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(u.Elapsed), 0.3f);  // capped at one period
}

TEST(TimerTick, NewPeriodTakesEffectAtNextRearm) {
  T_Period_Timer t;
  TimerTick(t, 0.1f, 1.0f);
  // The first call armed the period of 1.0, so 1.0 - 0.1 - 0.1 leaves 0.8. The new 5.0 waits for
  // the next re-arm.
  EXPECT_NEAR(TimerTick(t, 0.1f, 5.0f), 0.8f, 1e-6);  // still counting the old period
}

TEST(TimerTickSum, RearmCountsFrameTimeTwiceAndSumIsNotCapped) {
  T_Sum_Timer t;
  // On arming, the frame time is counted twice: the sum is 0.5, yet 0.75 is reported left. After
  // four calls the sum is 1.25, past the period of 1.0, because unlike T_Period_Timer it is not
  // capped.
  EXPECT_DOUBLE_EQ(TimerTickSum(t, 0.25, 1.0), 0.75);
  EXPECT_DOUBLE_EQ(t.Sum, 0.5);
  EXPECT_DOUBLE_EQ(t.Period, 1.0);
  TimerTickSum(t, 0.25, 1.0);
  TimerTickSum(t, 0.25, 1.0);
  EXPECT_DOUBLE_EQ(TimerTickSum(t, 0.25, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(t.Sum, 1.25);
  T_Sum_Timer z;
  EXPECT_DOUBLE_EQ(TimerTickSum(z, 0.1, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(TimerTickSum(z, 0.1, 0.0), 0.0);
}

TEST(CountdownTick, RunsOnceAndStaysAtZero) {
  T_Countdown z;
  // A fresh countdown returns 0 and records the period without restarting, and it stays at 0.
  EXPECT_EQ(CountdownTick(z, 0.1f, 7.0f), 0.0f);
  EXPECT_EQ(CountdownTick(z, 0.1f, 7.0f), 0.0f);
  EXPECT_DOUBLE_EQ(z.Period, 7.0);
  T_Countdown c;
  c.Remaining = 0.25;
  // 0.25 - 0.1 leaves 0.15. The next 0.2 would pass zero, so 0 is returned, and later calls stay
  // at 0.
  EXPECT_FLOAT_EQ(CountdownTick(c, 0.1f, 1.0f), 0.15f);
  EXPECT_EQ(CountdownTick(c, 0.2f, 1.0f), 0.0f);
  EXPECT_EQ(CountdownTick(c, 0.2f, 1.0f), 0.0f);
}
