// The water plane: ripples on the grid, wave spreading, the fixed-rate clock and rain.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/water.h"

using platform::WaterPlane;

namespace {

// The level-1 sea's settings.
void SetUpSea(WaterPlane& w) {
  // The plane runs 35 iterations a second and does at most 11 iterations in one Progress call.
  w.rainForce = 0;
  w.viscosity = 0.95f;
  w.elastic = 27;
  w.simulationFrequency = 35;
  w.maximumCatchupIterations = 11;
}

// This counts every cell whose height is not exactly zero.
int CellsMoved(const WaterPlane& w) {
  int n = 0;
  for (float h : w.Heights()) n += h != 0 ? 1 : 0;
  return n;
}

}  // namespace

TEST(Water, RipplesLandOnlyOnInnerCells) {
  struct Case {
    int x, y;
    bool lands;
  };
  // On a 128-cell grid only cells 1 to 126 take a ripple; the border rows 0 and 127, and anything
  // outside the grid, are ignored.
  const Case cases[] = {{64, 64, true}, {1, 1, true},     {126, 126, true}, {1, 126, true},
                        {0, 5, false},  {5, 0, false},    {127, 5, false},  {5, 127, false},
                        {-1, 5, false}, {200, 50, false}, {128, 128, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    WaterPlane w;
    ASSERT_EQ(w.Resolution(), 128);
    w.CreateRipple(c.x, c.y, 2.5f);
    EXPECT_EQ(CellsMoved(w), c.lands ? 1 : 0);
    if (c.lands) {
      // A ripple pushes its one cell down by its force.
      EXPECT_EQ(w.Height(c.x, c.y), -2.5f);
    }
  }
}

TEST(Water, RipplesSpreadEvenlyAndDieDown) {
  WaterPlane w;
  SetUpSea(w);
  w.CreateRipple(64, 64, 100);
  for (int i = 0; i < 20; ++i) w.Iterate();
  EXPECT_NE(w.Height(64 + 3, 64), 0);
  // After spreading, cells three steps from the centre in each direction hold exactly the same
  // height.
  EXPECT_FLOAT_EQ(w.Height(64 + 3, 64), w.Height(64 - 3, 64));
  EXPECT_FLOAT_EQ(w.Height(64 + 3, 64), w.Height(64, 64 + 3));
  // The energy is the sum of squared heights over the grid.
  auto energy = [&] {
    double e = 0;
    for (float h : w.Heights()) e += double(h) * h;
    return e;
  };
  const double early = energy();
  for (int i = 0; i < 200; ++i) w.Iterate();
  // Viscosity damps the waves, leaving less than 1% of the energy after 200 more iterations.
  EXPECT_LT(energy(), early * 0.01);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(w.Height(i, 0), 0);  // the edge holds still
}

TEST(Water, ProgressRunsTheDueIterationsUpToTheCatchUpLimit) {
  struct Case {
    double dt;
    int iterations;
  };
  // At 35 iterations a second: 0.1 s is 3.5 iterations (3 now, the half carried over);
  // a whole second would be 35 but is cut to 11.
  for (const Case c : {Case{0.1, 3}, Case{0.024, 0}, Case{1.0, 11}}) {
    SCOPED_TRACE(c.dt);
    // The twin runs the expected number of iterations by hand, so Progress must match it bit for
    // bit.
    WaterPlane run, twin;
    SetUpSea(run);
    SetUpSea(twin);
    run.CreateRipple(30, 40, 10);
    twin.CreateRipple(30, 40, 10);
    run.Progress(c.dt);
    for (int i = 0; i < c.iterations; ++i) twin.Iterate();
    for (std::size_t i = 0; i < run.Heights().size(); ++i) ASSERT_EQ(run.Heights()[i], twin.Heights()[i]);
  }
  WaterPlane carried, twin;
  SetUpSea(carried);
  SetUpSea(twin);
  carried.CreateRipple(30, 40, 10);
  twin.CreateRipple(30, 40, 10);
  carried.Progress(0.1);
  carried.Progress(0.015);  // 0.5 / 35 + 0.015 s is one more iteration
  // The carried-over half iteration plus 0.015 s adds up to the fourth iteration.
  for (int i = 0; i < 4; ++i) twin.Iterate();
  EXPECT_EQ(carried.Height(31, 40), twin.Height(31, 40));

  WaterPlane hidden;
  SetUpSea(hidden);
  hidden.SetVisible(false);
  hidden.CreateRipple(30, 40, 10);
  hidden.Progress(1.0);
  // A hidden plane is not simulated, so only the rippled cell has moved.
  EXPECT_EQ(CellsMoved(hidden), 1);
}

TEST(Water, RainFallsAtItsRate) {
  WaterPlane w;
  SetUpSea(w);
  w.rainForce = 5000;
  w.elastic = 0;  // keep the drops where they fell, to count them
  w.Progress(1.0);
  // 5000 drops per million cells per second on 126 × 126 inner cells: 79 drops.
  EXPECT_GE(CellsMoved(w), 70);
  // Each drop moves at most one cell, because elastic 0 stops spreading, so 79 cells is the upper
  // bound.
  EXPECT_LE(CellsMoved(w), 79);
}

TEST(Water, StaysBoundedWithExtremeSettings) {
  // A 16-cell grid keeps the 2000 iterations cheap.
  WaterPlane w(std::string{}, 16);
  w.elastic = 1e6f;
  w.simulationFrequency = 1;
  w.viscosity = 1;
  w.CreateRipple(8, 8, 1000);
  for (int i = 0; i < 2000; ++i) w.Iterate();
  for (float h : w.Heights()) {
    ASSERT_TRUE(std::isfinite(h));
    // Even with extreme settings, no height grows past the starting impulse of 1000.
    ASSERT_LE(std::fabs(h), 1000.0f);
  }
}

TEST(Water, OddFrameTimesAreHarmless) {
  for (double dt : {std::nan(""), -1.0, 1e300, HUGE_VAL}) {
    SCOPED_TRACE(dt);
    WaterPlane w;
    SetUpSea(w);
    w.rainForce = 5000;
    w.CreateRipple(10, 10, 1);
    // A NaN, negative or huge frame, followed by a normal one, must leave every height finite.
    w.Progress(dt);
    w.Progress(0.1);
    for (float h : w.Heights()) ASSERT_TRUE(std::isfinite(h));
  }
}
