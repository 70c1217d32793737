// Axis-aligned boxes: the bounds of meshes, octree cells and collision queries.
#pragma once
#include <glm/vec3.hpp>
#include <limits>

namespace platform {

struct Aabb {
  // An empty box (min > max) that grows to the first point added.
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};

  bool Empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  void Add(const glm::vec3& p) {
    min = glm::vec3(p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z);
    max = glm::vec3(p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z);
  }
  glm::vec3 Centre() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
  // Touching boxes overlap.
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
           min.z <= o.max.z && o.min.z <= max.z;
  }
};

}  // namespace platform
