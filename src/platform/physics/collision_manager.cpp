// The collision manager: body bookkeeping and the fixed sub-stepping of Step.
#include "platform/physics/collision_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/body_stepper.h"
#include "platform/scene/freeform.h"
#include "platform/scene/node.h"

namespace platform {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Every radius must be finite and above 0.01; anything else, NaN and zero included, becomes 0.01.
// The stepper divides by these radii, so a zero would divide by zero. For example, (16, 0, NaN)
// gives (16, 0.01, 0.01).
glm::vec3 SafeSize(const glm::vec3& size) {
  glm::vec3 s;
  for (int i = 0; i < 3; ++i) s[i] = std::isfinite(size[i]) && size[i] > 0.01f ? size[i] : 0.01f;
  return s;
}

CollisionManager::CollisionManager() : stepper_(std::make_unique<BodyStepper>()) {}
CollisionManager::~CollisionManager() = default;

// Each node has at most one body. A node that already has one gets it back unchanged.
DynamicBody& CollisionManager::Dynamic(Node& node) {
  if (DynamicBody* found = FindDynamic(node)) return *found;
  dynamics_.push_back(std::make_unique<DynamicBody>(node));
  return *dynamics_.back();
}

DynamicBody* CollisionManager::FindDynamic(const Node& node) const {
  for (const auto& b : dynamics_)
    if (&b->GetNode() == &node) return b.get();
  return nullptr;
}

void CollisionManager::RemoveDynamic(const Node& node) {
  std::erase_if(dynamics_, [&](const auto& b) { return &b->GetNode() == &node; });
}

// Asking again for the same octree returns the existing body, with its transform replaced by
// toWorld.
StaticBody& CollisionManager::Static(const Octree& octree, const glm::mat4& toWorld) {
  if (StaticBody* found = FindStatic(octree)) {
    found->SetToWorld(toWorld);
    return *found;
  }
  statics_.push_back(std::make_unique<StaticBody>(octree, toWorld));
  return *statics_.back();
}

StaticBody& CollisionManager::Static(const FreeForm& mesh) {
  StaticBody& body = Static(mesh.GetOctree());
  body.SetMesh(&mesh);
  body.Refresh();
  return body;
}

StaticBody* CollisionManager::FindStatic(const Octree& octree) const {
  for (const auto& s : statics_)
    if (&s->GetOctree() == &octree) return s.get();
  return nullptr;
}

void CollisionManager::RemoveStatic(const Octree& octree) {
  std::erase_if(statics_, [&](const auto& s) { return &s->GetOctree() == &octree; });
}

const CollisionStats& CollisionManager::Stats() const { return stepper_->stats; }

void CollisionManager::Step(double dt) {
  // The negated test also returns on a NaN dt.
  if (!(dt > 0)) return;
  dt = std::min(dt, kMaxStep);
  // The 1e-9 keeps an exact multiple from gaining a sub-step. At dt = 0.1 the ratio is 4, so there
  // are 4 sub-steps of 0.025 s. At dt = 0.03 the ratio is 1.2, so there are 2 sub-steps of 0.015
  // s.
  const int subSteps = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-9)));
  const float h = static_cast<float>(dt / subSteps);

  for (const auto& s : statics_) s->Refresh();
  // World positions and accelerations, read once; the step writes positions back at the end.
  auto& others = stepper_->bodies;
  auto& accels = stepper_->accels;
  others.clear();
  accels.clear();
  for (const auto& owned : dynamics_) {
    DynamicBody& b = *owned;
    if (!b.active) continue;
    const Node& n = b.GetNode();
    const glm::vec3& l = b.local_accel_;
    const glm::vec3 at = n.AbsolutePosition();
    if (!Finite(at)) continue;  // a node placed at NaN is left where it is
    // local_accel_ is taken along the node's own right, up and forward axes and turned into a
    // world vector.
    glm::vec3 accel = n.AbsoluteRight() * l.x + n.AbsoluteUp() * l.y + n.AbsoluteDirection() * l.z + b.world_accel_;
    if (!Finite(accel)) accel = glm::vec3(0);
    if (!Finite(b.velocity_)) b.velocity_ = glm::vec3(0);
    accels.push_back(accel);
    others.push_back({&b, at, SafeSize(b.size)});
  }
  // Bodies move one after another and update their centre in others in place. A later body in the
  // same sub-step therefore collides with earlier bodies where they already moved to.
  for (int s = 0; s < subSteps; ++s)
    for (std::size_t i = 0; i < others.size(); ++i)
      stepper_->Step(*this, *others[i].body, others[i].centre, accels[i], h, others);
  for (const BodyStepper::Other& o : others) o.body->GetNode().SetAbsolutePosition(o.centre);
  // Accelerations are cleared on every body, inactive ones included. They must be added again
  // before each Step.
  for (const auto& owned : dynamics_) {
    owned->local_accel_ = glm::vec3(0);
    owned->world_accel_ = glm::vec3(0);
  }
}

}  // namespace platform
