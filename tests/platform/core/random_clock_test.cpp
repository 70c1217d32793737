// The shared generator's ranges and fixed-seed repeatability; the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random.h"

TEST(Random, RangesAndFixedSeedRepeats) {
  // With the seed fixed, the thousand draws are the same on every run, so a range failure here
  // repeats.
  platform::SetFixedSeed(7);
  for (int i = 0; i < 1000; ++i) {
    // Random(n) is checked as the half-open range [0, n), and RandomRange(lo, hi) as [lo, hi), so
    // the upper bound is never returned.
    const int r = platform::Random(10);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10);
    const int rr = platform::RandomRange(-5, 5);
    EXPECT_GE(rr, -5);
    EXPECT_LT(rr, 5);
    const double f = platform::Random();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
  }
  // Zero-width ranges return their lower bound instead of failing or going out of range.
  EXPECT_EQ(platform::Random(0), 0);
  EXPECT_EQ(platform::RandomRange(3, 3), 3);

  auto draw = [] {
    std::vector<int> v;
    for (int i = 0; i < 5; ++i) v.push_back(platform::Random(1000000));
    platform::Randomize();  // reseeding is part of the repeatable sequence
    for (int i = 0; i < 5; ++i) v.push_back(platform::Random(1000000));
    return v;
  };
  // Seed 42 twice must give the same ten draws, including the five after Randomize; seed 43 must
  // give different ones.
  platform::SetFixedSeed(42);
  const auto a = draw();
  platform::SetFixedSeed(42);
  EXPECT_EQ(draw(), a);
  platform::SetFixedSeed(43);
  EXPECT_NE(draw(), a);
}

TEST(Clock, VirtualTimeMovesOnlyWhenToldAndSleepsAdvanceIt) {
  // Under the virtual clock time starts at 0 and moves only by explicit advances and sleeps: 0.5 s
  // plus 300 ms gives 0.8 s.
  platform::UseVirtualClock(true);
  EXPECT_EQ(platform::ClockSeconds(), 0.0);
  platform::AdvanceVirtualClock(0.5);
  platform::SleepMs(300);
  EXPECT_DOUBLE_EQ(platform::ClockSeconds(), 0.8);
  // Back on the real clock, even a 5 ms sleep must show as elapsed time.
  platform::UseVirtualClock(false);
  const double t = platform::ClockSeconds();
  platform::SleepMs(5);
  EXPECT_GT(platform::ClockSeconds(), t);
}
