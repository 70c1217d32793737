// Cadencer ticks, window timers and the frame-rate counter.
#include "platform/scene/cadencer.h"

#include "platform/scene/objects.h"

namespace platform {

void Cadencer::SetEnabled(bool on) {
  if (on && !enabled_) started_ = false;  // no jump over the time it was off
  enabled_ = on;
}

void Cadencer::Reset() {
  started_ = false;
  time_ = 0.0;
}

double Cadencer::Tick(double now) {
  if (!enabled_) return 0.0;
  if (!started_) {
    started_ = true;
    last_ = now;
    return 0.0;
  }
  double dt = now - last_;
  last_ = now;
  if (dt <= 0.0) return 0.0;  // clock did not move (or went back): nothing to do
  if (maxDeltaTime > 0.0 && dt > maxDeltaTime) dt = maxDeltaTime;
  time_ += dt;
  if (onProgress) onProgress(dt, time_);
  if (scene) scene->Update(dt);
  return dt;
}

void WindowTimer::SetInterval(int ms, double now) {
  interval_ = ms;
  start_ = now;
}

void WindowTimer::SetEnabled(bool on, double now) {
  if (on && !enabled_) start_ = now;
  enabled_ = on;
}

bool WindowTimer::Fire(double now) {
  if (!enabled_ || interval_ <= 0) return false;
  if ((now - start_) * 1000.0 < interval_) return false;
  start_ = now;
  if (onTimer) onTimer();
  return true;
}

double RateCounter::PerSecond(double now) const {
  const double elapsed = now - since_;
  return elapsed > 0.0 ? frames_ / elapsed : 0.0;
}

}  // namespace platform
