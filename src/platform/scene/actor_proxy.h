// Actor proxies: draw a shared master actor with their own transform,
// animation and frame, and keep the bone matrices of their last evaluation.
#pragma once
#include "platform/geom/box.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/scene/actor.h"

namespace platform {

class ActorProxy : public Node {
 public:
  using Node::Node;

  Actor* master = nullptr;     // not owned; usually an invisible actor
  bool drawMasterMesh = true;  // draw the master's mesh with our transform
  bool drawMasterEffects = true;  // and the effects attached to it
  bool storeBonesMatrix = false;  // keep bone matrices at each evaluation
  std::string material;        // empty: the master's own materials
  AnimationPlayer player;      // frames index the master's frame list

  // Plays the master's animation of that name from its first frame; the
  // name is kept even when the master lacks it (then nothing plays).
  void SetAnimation(std::string_view name);
  const std::string& Animation() const { return animation_; }

  // Frame advance, then (when visible) pose evaluation; with
  // storeBonesMatrix the bone matrices are kept for BoneMatrix.
  void Progress(double dt) override;
  // Evaluates the pose of the current frame now.
  void Evaluate();

  // A bone's model-space matrix as stored by the last evaluation; nullopt
  // before the first one or when the master's skeleton lacks the bone.
  std::optional<glm::mat4> BoneMatrix(std::string_view bone) const;
  bool HasStoredBones() const { return !bones_.empty(); }
  const std::vector<glm::mat4>& StoredBones() const { return bones_; }

  // Through the master's mesh posed at our frame, with our transform.
  std::optional<RayHit> RayCast(const glm::vec3& origin, const glm::vec3& direction) const override;
  // Makes the room ray casts pose the master's mesh in, so that the first
  // one in play allocates nothing.
  void PrepareRayCasts();

 private:
  bool VisibleInTree() const;
  std::string animation_;
  std::vector<glm::mat4> bones_;
  mutable std::vector<glm::vec3> posed_;  // cache for ray casts
  mutable int posed_frame_ = -1;
  mutable const Actor* posed_master_ = nullptr;
  // The box of the master's mesh at rest, grown on every side by a third of
  // its largest side, which holds a living character in any pose it takes:
  // rays that miss it are not tested against the posed triangles.
  mutable Aabb reach_;
  mutable const Actor* reach_master_ = nullptr;
};

}  // namespace platform
