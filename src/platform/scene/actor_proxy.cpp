// Actor proxy: own playback over a master's animations, stored bones.
#include "platform/scene/actor_proxy.h"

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

std::optional<RayHit> ActorProxy::RayCast(const glm::vec3& origin, const glm::vec3& direction) const {
  if (!master || !master->HasMesh()) return std::nullopt;
  if (posed_frame_ != player.currentFrame || posed_master_ != master) {
    master->PosedPositions(player.currentFrame, posed_);
    posed_frame_ = player.currentFrame;
    posed_master_ = master;
  }
  return RayCastPosedMesh(AbsoluteMatrix(), posed_, master->Mesh().indices, origin, direction,
                          master->normalsInverted);
}

}  // namespace platform
