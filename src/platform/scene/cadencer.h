// Frame pacing: the cadencer that turns clock readings into capped frame
// times, window timers fired from the frame loop, and a frame-rate counter.
#pragma once
#include <functional>

namespace platform {

class Scene;

// Each Tick(now) measures the time since the previous tick, caps it at
// maxDeltaTime, calls onProgress(dt, time) and then updates the scene by the
// same dt. The first tick after creation, Reset or re-enabling only starts
// the clock. A disabled cadencer does nothing.
class Cadencer {
 public:
  double maxDeltaTime = 0.0;  // seconds; 0 means no cap
  Scene* scene = nullptr;     // not owned; progressed after onProgress
  // dt: the capped frame time; time: the cadencer's own running time (the
  // sum of the frame times it has handed out).
  std::function<void(double dt, double time)> onProgress;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Returns the frame time it handed out (0 when it did not progress).
  double Tick(double nowSeconds);
  void Reset();
  double CurrentTime() const { return time_; }

 private:
  bool enabled_ = true;
  bool started_ = false;
  double last_ = 0.0;
  double time_ = 0.0;
};

// A window timer: fires once its interval has passed since it was enabled or
// last fired. Fire(now) is called by the frame loop with wall-clock or
// virtual seconds; it fires at most once per call (late timers do not
// catch up), and the next interval starts from that call.
class WindowTimer {
 public:
  std::function<void()> onTimer;

  int Interval() const { return interval_; }
  // Milliseconds; restarts the interval from now.
  void SetInterval(int ms, double now);
  bool Enabled() const { return enabled_; }
  // Enabling starts the interval from now; disabling forgets it.
  void SetEnabled(bool on, double now);
  // True when it fired (the callback may disable or re-enable the timer).
  bool Fire(double now);

 private:
  int interval_ = 1000;
  bool enabled_ = false;
  double start_ = 0.0;
};

// Counts frames and reports their rate over the time since the last reset
// (the once-a-second frame-rate line).
class RateCounter {
 public:
  void CountFrame() { ++frames_; }
  double PerSecond(double now) const;
  void Reset(double now) {
    frames_ = 0;
    since_ = now;
  }
  long Frames() const { return frames_; }

 private:
  long frames_ = 0;
  double since_ = 0.0;
};

}  // namespace platform
