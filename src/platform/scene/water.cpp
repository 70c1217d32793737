// The water plane's height field: ripples, rain and the fixed-rate wave iterations.
#include "platform/scene/water.h"

#include <algorithm>
#include <cmath>

namespace platform {

WaterPlane::WaterPlane(std::string name, int resolution) : Node(std::move(name)) { SetResolution(resolution); }

void WaterPlane::SetResolution(int resolution) {
  // At least 3, so at least one inner cell exists; the border cells never change and stay 0.
  resolution_ = std::max(3, resolution);
  Reset();
}

void WaterPlane::Reset() {
  const std::size_t cells = static_cast<std::size_t>(resolution_) * resolution_;
  height_.assign(cells, 0.0f);
  speed_.assign(cells, 0.0f);
  pending_ = 0;
  rain_due_ = 0;
  // A new revision makes the renderer drop its copy of the old field.
  revision_ = NewRevision();
}

void WaterPlane::CreateRipple(int x, int y, float strength) {
  // Border cells are refused. A ripple lowers the height, making a dent.
  if (x < 1 || y < 1 || x > resolution_ - 2 || y > resolution_ - 2) return;
  height_[Index(x, y)] -= strength;
  revision_ = NewRevision();
}

float WaterPlane::Random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ >> 8) * (1.0f / 16777216.0f);
}

void WaterPlane::Iterate() {
  const float step = simulationFrequency > 0 ? 1.0f / simulationFrequency : 0.0f;
  // Keep the explicit scheme stable however the settings are chosen (k dt² at most 1/2).
  const float pull = std::min(std::max(elastic, 0.0f) * step * step, 0.5f);
  const float keep = std::clamp(viscosity, 0.0f, 1.0f);
  const int n = resolution_;
  // The speed of each inner cell is updated from its four neighbours (offsets ±1 and ±n) before
  // any height moves. The scan order therefore does not matter.
  for (int y = 1; y < n - 1; ++y) {
    for (int x = 1; x < n - 1; ++x) {
      const std::size_t i = Index(x, y);
      const float around = height_[i - 1] + height_[i + 1] + height_[i - n] + height_[i + n];
      speed_[i] = (speed_[i] + pull * (around - 4 * height_[i])) * keep;
    }
  }
  for (int y = 1; y < n - 1; ++y)
    for (int x = 1; x < n - 1; ++x) height_[Index(x, y)] += speed_[Index(x, y)];
  revision_ = NewRevision();
}

void WaterPlane::Progress(double dt) {
  if (!Visible() || !(dt > 0) || !std::isfinite(dt) || !(simulationFrequency > 0) ||
      !std::isfinite(simulationFrequency))
    return;
  // Time is gathered and spent in fixed steps: at 100 Hz, 0.025 s gives 2 steps and keeps 0.005 s.
  const double step = 1.0 / simulationFrequency;
  pending_ = std::min(pending_ + dt, 60.0);  // time beyond the catch-up limit is dropped anyway
  const double steps = std::floor(pending_ / step);
  pending_ -= steps * step;
  // Steps beyond the cap are already taken out of pending_, so they are never made up.
  const int due = static_cast<int>(std::min(steps, double(std::max(0, maximumCatchupIterations))));

  if (rainForce > 0) {
    const double inner = double(resolution_ - 2) * double(resolution_ - 2);
    // rainForce is drops per second per million inner cells. At resolution 102 that is 10000 inner
    // cells, so a force of 1000 gives 10 drops a second.
    rain_due_ = std::min(rain_due_ + dt * rainForce * inner / 1e6, inner);
    for (; rain_due_ >= 1; rain_due_ -= 1) {
      const int x = 1 + static_cast<int>(Random01() * (resolution_ - 2));
      const int y = 1 + static_cast<int>(Random01() * (resolution_ - 2));
      CreateRipple(x, y, 1.0f);
    }
  }
  // Drops placed this step already spread in these iterations.
  for (int i = 0; i < due; ++i) Iterate();
}

}  // namespace platform
