/*
 * Casts rays against each scene mesh of the level and keeps the nearest hit. LevelHitDistance
 * normalises the direction and shrinks the reach to the best hit so far, so later meshes only
 * report nearer faces; LevelBlocks turns a segment into such a ray, cut short by skip at its far
 * end.
 */
#include "base/level_rays.h"

#include <glm/geometric.hpp>

#include "platform/scene/freeform.h"

std::optional<float> LevelHitDistance(std::span<const T_Level_Mesh> level, const glm::vec3& from,
                                      const glm::vec3& dir, float maxDistance) {
  const float length = glm::length(dir);
  // The negated tests also turn away NaN lengths and distances.
  if (!(length > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
  const glm::vec3 unit = dir / length;
  std::optional<float> nearest;
  for (const T_Level_Mesh& entry : level) {
    if (!entry.SceneMesh) continue;
    const float reach = nearest ? *nearest : maxDistance;
    if (const auto hit = entry.SceneMesh->RayCast(from, unit, reach)) nearest = hit->distance;
  }
  return nearest;
}

bool LevelBlocks(std::span<const T_Level_Mesh> level, const glm::vec3& a, const glm::vec3& b, float skip) {
  const glm::vec3 d = b - a;
  const float length = glm::length(d);
  // A segment no longer than skip cannot be blocked.
  if (!(length > skip)) return false;
  return LevelHitDistance(level, a, d, length - skip).has_value();
}
