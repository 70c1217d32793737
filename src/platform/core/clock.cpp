// Real and virtual clock.
#include "platform/core/clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {
struct ClockState {
  bool is_virtual = false;
  double virtual_now = 0.0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
// One state per process, made on first use, so real time counts from the first clock call.
ClockState& State() {
  static ClockState s;
  return s;
}
}  // namespace

double ClockSeconds() {
  auto& s = State();
  if (s.is_virtual) return s.virtual_now;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
}

void UseVirtualClock(bool on) {
  auto& s = State();
  s.is_virtual = on;
  // Switching either way restarts virtual time at 0.
  s.virtual_now = 0.0;
}

bool IsVirtualClock() { return State().is_virtual; }

void AdvanceVirtualClock(double seconds) {
  // Steps of 0 or less are ignored, so virtual time never runs backwards.
  if (seconds > 0) State().virtual_now += seconds;
}

void SleepMs(int ms) {
  if (ms <= 0) return;
  if (State().is_virtual) {
    // On the virtual clock a sleep returns at once and advances time instead: SleepMs(250) adds
    // 0.25 seconds.
    AdvanceVirtualClock(ms / 1000.0);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

}  // namespace platform
