// One full-screen textured quad, drawn with nothing else: the cost of a
// plain textured pass over the whole frame on this machine, against which
// the frame-rate benchmarks measure the game's frames (ratios move far less
// with the machine's load than absolute times). Needs the GL context.
#pragma once

namespace platform {

class CalibrationPass {
 public:
  CalibrationPass();
  ~CalibrationPass();
  CalibrationPass(const CalibrationPass&) = delete;
  CalibrationPass& operator=(const CalibrationPass&) = delete;

  // Draws the quad over a viewport of that size (about one texel a pixel,
  // bilinear filtering, no blending, no depth test).
  void Draw(int width, int height);

 private:
  unsigned program_ = 0, vao_ = 0, texture_ = 0;
};

}  // namespace platform
