// What the level's walls stop: rays against every scene mesh of the level,
// shared by shots, bursts and the bots' sight so that one rule holds for all.
#pragma once
#include <optional>
#include <span>

#include <glm/vec3.hpp>

namespace platform {
class FreeForm;
}

struct T_Level_Mesh {
  int Number = 0;
  platform::FreeForm* SceneMesh = nullptr;
};

// Distance along dir (any length) from `from` to the level's nearest face
// within maxDistance, over all of the level's meshes; none when nothing is
// that near.
std::optional<float> LevelHitDistance(std::span<const T_Level_Mesh> level, const glm::vec3& from,
                                      const glm::vec3& dir, float maxDistance);

// Whether a face of the level lies on the stretch from a to b. Faces within
// `skip` of b do not count: a burst at b lies on the surface it stopped at.
bool LevelBlocks(std::span<const T_Level_Mesh> level, const glm::vec3& a, const glm::vec3& b, float skip = 0.0f);
