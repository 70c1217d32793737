// Triangle/box overlap by the separating axis theorem: the three box axes,
// the triangle's normal and the nine cross products of their edges.
#include "platform/geom/overlap.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace platform {
namespace {

// True when the axis separates the triangle (already moved to the box centre)
// from a box of half extents h.
bool Separates(const glm::vec3& axis, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
               const glm::vec3& h) {
  float d0 = glm::dot(axis, p0), d1 = glm::dot(axis, p1), d2 = glm::dot(axis, p2);
  float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
  return std::min({d0, d1, d2}) > r || std::max({d0, d1, d2}) < -r;
}

}  // namespace

bool TriangleOverlapsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Aabb& box) {
  glm::vec3 centre = box.Centre();
  glm::vec3 h = box.Size() * 0.5f;
  glm::vec3 p0 = a - centre, p1 = b - centre, p2 = c - centre;
  // Box axes first: they reject most triangles and cost the least.
  for (int i = 0; i < 3; ++i) {
    if (std::min({p0[i], p1[i], p2[i]}) > h[i] || std::max({p0[i], p1[i], p2[i]}) < -h[i]) return false;
  }
  glm::vec3 e[3] = {p1 - p0, p2 - p1, p0 - p2};
  if (Separates(glm::cross(e[0], e[1]), p0, p1, p2, h)) return false;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& edge : e) {
    for (const auto& axis : axes) {
      if (Separates(glm::cross(edge, axis), p0, p1, p2, h)) return false;
    }
  }
  return true;
}

}  // namespace platform
