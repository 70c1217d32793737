// The water plane: a square height field of resolution × resolution cells that ripples
// spread over, simulated at a fixed rate in the scene's progress step. The renderer draws it
// as a grid in the node's local X/Z plane (x and z from -0.5 to 0.5, times the node's scale)
// with each cell lifted by Height(x, y) × heightScale.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/scene/node.h"

namespace platform {

class WaterPlane : public Node {
 public:
  explicit WaterPlane(std::string name = {}, int resolution = 128);

  // Wave settings. Each simulation iteration lasts 1 / simulationFrequency seconds; in it every
  // cell is pulled toward the mean of its four neighbours with the spring constant `elastic`
  // (per second squared, in cells), then keeps `viscosity` of its vertical speed.
  float viscosity = 0.99f;
  float elastic = 10.0f;
  float simulationFrequency = 100.0f;  // iterations per second
  // A long frame runs at most this many iterations; the rest of its time is dropped.
  int maximumCatchupIterations = 1;
  // Random drops, as drops per second per million cells (0: no rain); each is a ripple of
  // strength 1 at a random inner cell.
  float rainForce = 0.0f;
  float heightScale = 1.0f;  // world units per unit of height, for the renderer

  int Resolution() const { return resolution_; }
  // Clears the water and resizes the grid (at least 3 cells a side).
  void SetResolution(int resolution);

  // Pushes cell (x, y) down by `strength`. Cells outside the grid, and its border cells
  // (which hold the water's edge still), are ignored.
  void CreateRipple(int x, int y, float strength = 1.0f);
  void Reset();

  // Runs the simulation iterations due after dt seconds (none while hidden).
  void Progress(double dt) override;
  // Exactly one iteration, whatever the clock (tests, tools).
  void Iterate();

  float Height(int x, int y) const { return height_[Index(x, y)]; }
  // Row by row: Heights()[y * Resolution() + x].
  std::span<const float> Heights() const { return height_; }
  // New whenever the heights change, so the renderer uploads only new ones;
  // never the revision of another water plane, living or gone (NewRevision).
  std::uint64_t Revision() const { return revision_; }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * resolution_ + x; }
  float Random01();

  int resolution_ = 0;
  std::vector<float> height_;
  std::vector<float> speed_;
  double pending_ = 0;  // simulation time not yet run, seconds
  double rain_due_ = 0;  // drops owed
  std::uint64_t revision_ = NewRevision();
  std::uint32_t seed_ = 0x2545f491u;
};

}  // namespace platform
