// Actor proxy: own playback over a master's animations, stored bones.
#include "platform/scene/actor_proxy.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace platform {

void ActorProxy::SetAnimation(std::string_view name) {
  animation_ = std::string(name);
  if (!master) return;
  const int a = master->FindAnimation(name);
  if (a < 0) return;
  player.SetRange(master->Animation(a).startFrame, master->Animation(a).endFrame);
}

bool ActorProxy::VisibleInTree() const {
  for (const Node* n = this; n; n = n->Parent())
    if (!n->Visible()) return false;
  return true;
}

void ActorProxy::Evaluate() {
  // The pose only matters to us for the stored bones; the renderer poses
  // the mesh itself when it draws.
  if (!storeBonesMatrix || !master || !master->HasMesh()) return;
  master->PoseAt(player.currentFrame, bones_);
}

void ActorProxy::Progress(double dt) {
  player.Advance(dt);
  if (VisibleInTree()) Evaluate();
}

std::optional<glm::mat4> ActorProxy::BoneMatrix(std::string_view bone) const {
  if (!master || bones_.empty()) return std::nullopt;
  const int b = master->Mesh().skeleton.Find(bone);
  if (b < 0 || static_cast<std::size_t>(b) >= bones_.size()) return std::nullopt;
  return bones_[b];
}

void ActorProxy::PrepareRayCasts() {
  if (master) posed_.reserve(master->Mesh().vertices.size());
}

std::optional<RayHit> ActorProxy::RayCast(const glm::vec3& origin, const glm::vec3& direction) const {
  if (!master || !master->HasMesh()) return std::nullopt;
  if (reach_master_ != master) {
    // Half as far again as the farthest vertex at rest: a body that bends,
    // falls or steps stays within it.
    float farthest = 0;
    for (const SkinnedVertex& v : master->Mesh().vertices) farthest = std::max(farthest, glm::length(v.position));
    reach_ = 1.5f * farthest;
    reach_master_ = master;
  }
  {
    const glm::mat4 inv = glm::inverse(AbsoluteMatrix());
    const glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f));
    const glm::vec3 d = glm::vec3(inv * glm::vec4(direction, 0.0f));
    const float dd = glm::dot(d, d);
    if (dd <= 0.0f) return std::nullopt;
    // The point of the ray nearest the origin (not behind its start).
    const float t = std::max(0.0f, -glm::dot(o, d) / dd);
    const glm::vec3 nearest = o + d * t;
    if (glm::dot(nearest, nearest) > reach_ * reach_) return std::nullopt;
  }
  if (posed_frame_ != player.currentFrame || posed_master_ != master) {
    master->PosedPositions(player.currentFrame, posed_);
    posed_frame_ = player.currentFrame;
    posed_master_ = master;
  }
  return RayCastPosedMesh(AbsoluteMatrix(), posed_, master->Mesh().indices, origin, direction,
                          master->normalsInverted);
}

}  // namespace platform
