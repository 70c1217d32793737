/*
 * Makes the same ellipsoid collision body for a bot or the hero, attached to the given body node
 * and owned by the manager.
 */
#include "characters/collider.h"

#include "platform/physics/collision_manager.h"

platform::DynamicBody& MakeCharacterCollider(platform::CollisionManager& manager, platform::Node& node,
                                             const glm::vec4& size, float mode, float bounceFactor, float friction) {
  platform::DynamicBody& body = manager.Dynamic(node);
  body.size = glm::vec3(size);
  body.friction = friction;
  body.bounceFactor = bounceFactor;
  // Only exactly 0 slides; any other value, such as 0.5, bounces.
  body.mode = mode == 0 ? platform::BodyMode::Slide : platform::BodyMode::Bounce;
  return body;
}
