// Dynamic and static collision bodies: the parts that need no stepping.
#include "platform/physics/bodies.h"

#include <cmath>

#include <glm/matrix.hpp>

#include "platform/scene/freeform.h"

namespace platform {

void DynamicBody::Jump(float height, float speed) {
  if (!on_ground_ || Jumping() || !(height > 0) || !(speed > 0) || !std::isfinite(height) ||
      !std::isfinite(speed))
    return;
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

void StaticBody::Refresh() {
  if (!mesh_) return;
  // The octree holds the triangles as placed by OctreeMatrix; map them to where the mesh is now.
  const glm::mat4 now = mesh_->AbsoluteMatrix() * glm::inverse(mesh_->OctreeMatrix());
  if (now != to_world_) SetToWorld(now);
}

}  // namespace platform
