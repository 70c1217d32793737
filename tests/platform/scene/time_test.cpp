// Cadencer frame times, window timers on virtual time, the frame-rate counter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/cadencer.h"
#include "platform/scene/objects.h"

namespace platform {
namespace {

TEST(Cadencer, FrameTimesAreCappedAndTheSceneFollows) {
  struct Case {
    double maxDelta;
    std::vector<double> ticks;  // clock readings in seconds
    std::vector<double> dts;    // handed out, one per tick
  };
  const Case cases[] = {
      {0.024, {10.0, 10.016, 10.032, 10.1, 12.0, 12.01}, {0, 0.016, 0.016, 0.024, 0.024, 0.01}},
      {0.0, {0.0, 0.5, 3.5}, {0, 0.5, 3.0}},
      {0.024, {5.0, 5.0, 4.0, 4.01}, {0, 0, 0, 0.01}},  // a still or backward clock gives nothing
  };
  for (const auto& c : cases) {
    // Counter adds up every dt the scene passes down, which shows how far the scene advanced.
    struct Counter : Node {
      double total = 0;
      void Progress(double dt) override { total += dt; }
    };
    Scene scene;
    auto& counter = scene.AddChild<Counter>();
    Cadencer cad;
    cad.maxDeltaTime = c.maxDelta;
    cad.scene = &scene;
    std::vector<double> seen;
    double last_time = 0;
    // The counter still holding the previous call's time proves that onProgress runs before the
    // scene gets this step.
    cad.onProgress = [&](double dt, double time) {
      EXPECT_EQ(counter.total, last_time) << "handler runs before the scene update";
      last_time = time;
      seen.push_back(dt);
    };
    std::vector<double> returned;
    double sum = 0;
    for (double t : c.ticks) {
      returned.push_back(cad.Tick(t));
      sum += returned.back();
    }
    ASSERT_EQ(returned.size(), c.dts.size());
    for (std::size_t i = 0; i < returned.size(); ++i) EXPECT_NEAR(returned[i], c.dts[i], 1e-9) << i;
    // CurrentTime is the sum of all steps handed out.
    EXPECT_NEAR(cad.CurrentTime(), sum, 1e-9);
    EXPECT_NEAR(counter.total, sum, 1e-9);
    // Zero steps never reach onProgress.
    for (double dt : seen) EXPECT_GT(dt, 0.0);
  }
}

// A disabled Tick gives 0. The first tick after re-enabling or Reset also gives 0 instead of the
// gap since the last reading. Only the 0.1 and 0.05 steps reach the handler, so calls is 2.
TEST(Cadencer, DisabledOrResetDoesNotJump) {
  Cadencer cad;
  cad.maxDeltaTime = 1.0;
  int calls = 0;
  cad.onProgress = [&](double, double) { ++calls; };
  cad.Tick(0.0);
  EXPECT_NEAR(cad.Tick(0.1), 0.1, 1e-12);
  cad.SetEnabled(false);
  EXPECT_EQ(cad.Tick(0.5), 0.0);
  cad.SetEnabled(true);
  EXPECT_EQ(cad.Tick(0.7), 0.0);  // starts the clock again
  EXPECT_NEAR(cad.Tick(0.75), 0.05, 1e-12);
  EXPECT_EQ(calls, 2);
  cad.Reset();
  EXPECT_EQ(cad.CurrentTime(), 0.0);
  EXPECT_EQ(cad.Tick(9.0), 0.0);
  EXPECT_NEAR(cad.Tick(9.02), 0.02, 1e-9);
}

// Fire(now) fires once the interval in milliseconds has passed since enabling or the last firing.
// Row one: due at 0.5, so index 2 fires and 0.99 does not, then due at 1.0. Row three counts from
// the late firing at 5.0, so 5.1 does not fire. An interval of 0 never fires.
TEST(WindowTimer, FiresOnVirtualTimeOncePerCall) {
  struct Case {
    int interval;
    std::vector<double> frames;  // times at which the loop calls Fire
    std::vector<int> fired;      // indexes of the calls that fire
  };
  const Case cases[] = {
      {500, {0.1, 0.3, 0.5, 0.6, 0.99, 1.0, 1.2}, {2, 5}},  // enabled at 0
      {2000, {1.0, 1.999, 2.0, 3.0, 4.0, 4.01}, {2, 4}},
      {1000, {5.0, 5.1}, {0}},  // late: fires once, no catching up
      {0, {1.0, 2.0}, {}},       // no interval: never
  };
  for (const auto& c : cases) {
    WindowTimer timer;
    timer.SetInterval(c.interval, 0.0);
    timer.SetEnabled(true, 0.0);
    int count = 0;
    timer.onTimer = [&] { ++count; };
    std::vector<int> fired;
    for (std::size_t i = 0; i < c.frames.size(); ++i)
      if (timer.Fire(c.frames[i])) fired.push_back(static_cast<int>(i));
    EXPECT_EQ(fired, c.fired) << c.interval;
    EXPECT_EQ(count, static_cast<int>(c.fired.size()));
  }
}

// startup fires near t = 1.5 and passes 0.6 as the time it enables shadow. Shadow's 2 s interval
// therefore runs from 0.6, and shadow fires once before disabling itself.
TEST(WindowTimer, OneShotDisablesItselfAndEnablingRestartsTheInterval) {
  WindowTimer startup, shadow;
  startup.SetInterval(500, 0);
  shadow.SetInterval(2000, 0);
  std::vector<std::string> log;
  startup.onTimer = [&] {
    log.push_back("startup");
    startup.SetEnabled(false, 0.6);
    shadow.SetEnabled(true, 0.6);
  };
  shadow.onTimer = [&] {
    log.push_back("shadow");
    shadow.SetEnabled(false, 0);
  };
  EXPECT_FALSE(startup.Fire(1.0));  // disabled timers never fire
  startup.SetEnabled(true, 1.0);
  for (double t = 1.0; t < 6.0; t += 0.1) {
    startup.Fire(t);
    shadow.Fire(t);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"startup", "shadow"}));
  EXPECT_FALSE(startup.Enabled());
  EXPECT_FALSE(shadow.Enabled());
}

// PerSecond divides the frames counted since Reset by the seconds elapsed: 30 frames over 1.0 s
// gives 30 and over 0.5 s gives 60. Zero elapsed time gives 0. Reset also clears the frame count.
TEST(RateCounter, FramesPerSecondSinceReset) {
  RateCounter rate;
  rate.Reset(10.0);
  for (int i = 0; i < 30; ++i) rate.CountFrame();
  EXPECT_DOUBLE_EQ(rate.PerSecond(11.0), 30.0);
  EXPECT_DOUBLE_EQ(rate.PerSecond(10.5), 60.0);
  EXPECT_EQ(rate.PerSecond(10.0), 0.0);
  rate.Reset(11.0);
  EXPECT_EQ(rate.Frames(), 0);
}

}  // namespace
}  // namespace platform
