// Level triangles for tests of the walk grid and the level check: faces wound
// so that their normals point away from a solid's inside, and closed boxes.
#pragma once
#include <utility>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/geom/walk_grid.h"

namespace test_support {

// Appends a triangle, wound so that its normal points away from inside.
inline void Face(platform::LevelMesh& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside) {
  if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
  mesh.corners.insert(mesh.corners.end(), {a, b, c});
}

// A closed box, all six sides turned outwards (its bottom too).
inline void Box(platform::LevelMesh& mesh, glm::vec3 lo, glm::vec3 hi) {
  const glm::vec3 mid = (lo + hi) / 2.0f;
  auto corner = [&](int i) { return glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    Face(mesh, corner(q[0]), corner(q[1]), corner(q[2]), mid);
    Face(mesh, corner(q[0]), corner(q[2]), corner(q[3]), mid);
  }
}

// A square floor at height y from lo to hi (x and z), facing up.
inline void Floor(platform::LevelMesh& mesh, float lo, float hi, float y = 0) {
  const glm::vec3 below(0, y - 100, 0);
  Face(mesh, {lo, y, lo}, {hi, y, lo}, {hi, y, hi}, below);
  Face(mesh, {lo, y, lo}, {hi, y, hi}, {lo, y, hi}, below);
}

}  // namespace test_support
