// Exact overlap of a triangle and an axis-aligned box (separating axes).
#pragma once
#include <glm/vec3.hpp>

#include "platform/geom/box.h"

namespace platform {

// Touching counts as overlapping. Degenerate triangles are tested as the
// segment or point they are.
bool TriangleOverlapsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Aabb& box);

}  // namespace platform
