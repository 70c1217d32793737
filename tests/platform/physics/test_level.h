// Small collision levels that the tests build from boxes, quads and ramps.
#pragma once

#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

#include "../../support/level_solids.h"
#include "platform/geom/octree.h"

namespace physics_test {

struct TestLevel {
  std::vector<glm::vec3> corners;  // three per triangle
  platform::Octree octree;

  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) { corners.insert(corners.end(), {a, b, c}); }
  // Quad a b c d (in order around its border).
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // Horizontal square floor at height y, half size s around (cx, cz).
  void Floor(float y, float s = 2000, float cx = 0, float cz = 0) {
    Quad({cx - s, y, cz - s}, {cx - s, y, cz + s}, {cx + s, y, cz + s}, {cx + s, y, cz - s});
  }
  // All six faces of an axis-aligned box.
  void Box(glm::vec3 lo, glm::vec3 hi) { test_support::Box(corners, lo, hi); }
  // A ramp rising along +X from x0 at floor height y0 by `degrees`, `length` long
  // horizontally, `width` wide around z = 0, ending on a flat top that runs on to x0 + 3000.
  void Ramp(float x0, float y0, float degrees, float length, float width = 600) {
    const float top = y0 + length * std::tan(degrees * 3.14159265f / 180.0f);
    const float w = width / 2, x1 = x0 + length;
    Quad({x0, y0, -w}, {x0, y0, w}, {x1, top, w}, {x1, top, -w});
    Quad({x1, top, -w}, {x1, top, w}, {x1 + 3000, top, w}, {x1 + 3000, top, -w});
  }
  void Build(int depth = 5) { octree.Build(corners, {}, depth); }
};

}  // namespace physics_test
