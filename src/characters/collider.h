// The collision body of a character (the hero or a bot): one ellipsoid on
// its invisible body node, made the same way for both.
#pragma once
#include <glm/vec4.hpp>

namespace platform {
class CollisionManager;
class DynamicBody;
class Node;
}  // namespace platform

// size: the ellipsoid's radii (w unused); mode 0 slides along what it meets,
// anything else bounces.
platform::DynamicBody& MakeCharacterCollider(platform::CollisionManager& manager, platform::Node& body,
                                             const glm::vec4& size, float mode, float bounceFactor, float friction);
