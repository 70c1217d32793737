// Actor proxy: own playback over a master's animations, stored bones.
#include "platform/scene/actor_proxy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace platform {

// Stores the name before any check, so Animation() reports it even when there is no master or the
// master has no such animation; in those cases the player is left untouched. Otherwise SetRange
// moves to the range's first frame (its last when looping backward) and drops any pending time.
void ActorProxy::SetAnimation(std::string_view name) {
  animation_ = std::string(name);
  if (!master) return;
  const int a = master->FindAnimation(name);
  if (a < 0) return;
  player.SetRange(master->Animation(a).startFrame, master->Animation(a).endFrame);
}

bool ActorProxy::VisibleInTree() const {
  // Walks this node and every ancestor, so one hidden ancestor makes the proxy count as hidden.
  for (const Node* n = this; n; n = n->Parent())
    if (!n->Visible()) return false;
  return true;
}

void ActorProxy::Evaluate() {
  // The pose only matters to us for the stored bones; the renderer poses
  // the mesh itself when it draws.
  if (!storeBonesMatrix || !master || !master->HasMesh()) return;
  // Fills bones_ for the current frame; this line is reached only with storeBonesMatrix set and a
  // master that has a mesh.
  master->PoseAt(player.currentFrame, bones_);
}

void ActorProxy::Progress(double dt) {
  // Frames advance even while hidden, so playback keeps time. Only the pose evaluation waits for
  // visibility, which leaves bones_ as they were at the last visible evaluation.
  player.Advance(dt);
  if (VisibleInTree()) Evaluate();
}

std::optional<glm::mat4> ActorProxy::BoneMatrix(std::string_view bone) const {
  if (!master || bones_.empty()) return std::nullopt;
  const int b = master->Mesh().skeleton.Find(bone);
  // The index is checked against bones_ as well as the skeleton, since the stored matrices may be
  // fewer than the skeleton's bones.
  if (b < 0 || static_cast<std::size_t>(b) >= bones_.size()) return std::nullopt;
  return bones_[b];
}

void ActorProxy::PrepareRayCasts() {
  if (master) posed_.reserve(master->Mesh().vertices.size());
}

std::optional<RayHit> ActorProxy::RayCast(const glm::vec3& origin, const glm::vec3& direction) const {
  if (!master || !master->HasMesh()) return std::nullopt;
  // The grown rest box is rebuilt only when the master pointer changes. Example: a rest box of 1
  // by 2 by 0.5 grows by 2/3 on every side.
  if (reach_master_ != master) {
    reach_ = Aabb{};
    for (const SkinnedVertex& v : master->Mesh().vertices) reach_.Add(v.position);
    const glm::vec3 size = reach_.Size();
    const float grow = std::max({size.x, size.y, size.z}) / 3.0f;
    reach_.min -= glm::vec3(grow);
    reach_.max += glm::vec3(grow);
    reach_master_ = master;
  }
  {
    // The ray against the box, in the model's own frame (slabs).
    const glm::mat4 inv = glm::inverse(AbsoluteMatrix());
    const glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f));
    const glm::vec3 d = glm::vec3(inv * glm::vec4(direction, 0.0f));
    float enter = 0.0f, leave = std::numeric_limits<float>::max();
    for (int a = 0; a < 3; ++a) {
      // A ray parallel to this pair of planes misses unless its origin lies between them.
      if (std::fabs(d[a]) < 1e-12f) {
        if (o[a] < reach_.min[a] || o[a] > reach_.max[a]) return std::nullopt;
        continue;
      }
      // enter starts at 0, so a box wholly behind the origin is rejected while a ray that starts
      // inside the box still passes.
      float t0 = (reach_.min[a] - o[a]) / d[a], t1 = (reach_.max[a] - o[a]) / d[a];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return std::nullopt;
    }
  }
  // Posed positions are recomputed only when the frame or the master changed since the last cast.
  if (posed_frame_ != player.currentFrame || posed_master_ != master) {
    master->PosedPositions(player.currentFrame, posed_);
    posed_frame_ = player.currentFrame;
    posed_master_ = master;
  }
  return RayCastPosedMesh(AbsoluteMatrix(), posed_, master->Mesh().indices, origin, direction,
                          master->normalsInverted);
}

}  // namespace platform
