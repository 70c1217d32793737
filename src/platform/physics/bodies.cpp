// Dynamic and static collision bodies: the parts that need no stepping.
#include "platform/physics/bodies.h"

#include <glm/matrix.hpp>

namespace platform {

void DynamicBody::Jump(float height, float speed) {
  if (!on_ground_ || Jumping() || !(height > 0) || !(speed > 0)) return;
  jump_left_ = height;
  jump_speed_ = speed;
}

StaticBody::StaticBody(const Octree& octree, const glm::mat4& toWorld) : octree_(&octree) {
  SetToWorld(toWorld);
}

void StaticBody::SetToWorld(const glm::mat4& toWorld) {
  to_world_ = toWorld;
  from_world_ = glm::inverse(toWorld);
  identity_ = toWorld == glm::mat4(1.0f);
}

}  // namespace platform
