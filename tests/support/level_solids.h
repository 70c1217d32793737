// Level triangles for tests of the walk grid, the level check and the
// collision benchmark: faces wound so that their normals point away from a
// solid's inside, and boxes.
#pragma once
#include <utility>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/geom/walk_grid.h"

namespace test_support {

// Appends a triangle, wound so that its normal points away from inside.
inline void Face(platform::LevelMesh& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside) {
  if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
  mesh.corners.insert(mesh.corners.end(), {a, b, c});
}

// Which sides of a box are made: a box standing on a floor needs no bottom.
enum class BoxSides { All, NoBottom };

// Appends a box's triangles (three corners each) between the corners lo and
// hi (Y up), every side turned outwards: in this order the sides at lo.z,
// hi.z, lo.x, hi.x, lo.y (the bottom) and hi.y, each as two triangles.
inline void Box(std::vector<glm::vec3>& corners, glm::vec3 lo, glm::vec3 hi, BoxSides sides = BoxSides::All) {
  const glm::vec3 a = glm::min(lo, hi), b = glm::max(lo, hi);
  const glm::vec3 p[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                          {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  for (int q = 0; q < 6; ++q) {
    if (q == 4 && sides == BoxSides::NoBottom) continue;
    const int* c = quads[q];
    corners.insert(corners.end(), {p[c[0]], p[c[1]], p[c[2]], p[c[0]], p[c[2]], p[c[3]]});
  }
}

// A closed box, all six sides turned outwards (its bottom too).
inline void Box(platform::LevelMesh& mesh, glm::vec3 lo, glm::vec3 hi) { Box(mesh.corners, lo, hi); }

// A square floor at height y from lo to hi (x and z), facing up.
inline void Floor(platform::LevelMesh& mesh, float lo, float hi, float y = 0) {
  const glm::vec3 below(0, y - 100, 0);
  Face(mesh, {lo, y, lo}, {hi, y, lo}, {hi, y, hi}, below);
  Face(mesh, {lo, y, lo}, {hi, y, hi}, {lo, y, hi}, below);
}

}  // namespace test_support
