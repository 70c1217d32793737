// Animated meshes: one skinned mesh with its skeleton, animations appended
// from SMD files as ranges of one frame list, played by frame interval. A
// static 3DS mesh can be loaded too (one bone), as weapon models are.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/geom/skeleton.h"
#include "platform/scene/animation.h"
#include "platform/scene/node.h"

namespace platform {

class MaterialLibrary;

struct ActorAnimation {
  std::string name;  // the file name cut before its first "."
  int startFrame = 0;  // in the actor's frame list
  int endFrame = 0;
  AnimationClip clip;  // tracks follow the mesh's skeleton
  bool staticRootTranslation = false;
};

// How bone matrices are reported (the pose is always skeletal):
// Skeleton gives the animated bones, None the mesh's rest pose.
enum class ActorReference { Skeleton, None };

class Actor : public Node {
 public:
  using Node::Node;

  MaterialLibrary* materials = nullptr;  // not owned; parts name its materials
  bool autoCentering = false;  // the next LoadMesh moves the barycentre to the origin
  bool normalsInverted = false;
  ActorReference reference = ActorReference::Skeleton;
  AnimationPlayer player;  // frames are indexes into the whole frame list

  // Loads a reference SMD (or a static 3DS) and makes animation 0 of its own
  // frames; earlier animations are dropped. Throws LoadError naming the
  // file; the actor is then left as it was.
  void LoadMesh(std::string_view file);
  const std::string& FileName() const { return file_; }
  bool HasMesh() const { return !mesh_.skeleton.bones.empty(); }
  const SkinnedMesh& Mesh() const { return mesh_; }
  // New with every mesh loaded; never the revision of another actor, living
  // or gone (see NewRevision), so a drawing copy of the mesh is never taken
  // for another's.
  std::uint64_t MeshRevision() const { return revision_; }
  // Subtracted from every posed vertex and bone (auto-centring).
  const glm::vec3& MeshOffset() const { return offset_; }

  // Appends an animation file's frames; returns its index. Throws LoadError.
  int AddAnimation(std::string_view file);
  int AnimationCount() const { return static_cast<int>(animations_.size()); }
  const ActorAnimation& Animation(int index) const { return animations_.at(index); }
  // Exact name first, then ignoring case; -1 when absent.
  int FindAnimation(std::string_view name) const;
  // The animation whose range holds a frame; -1 when none does.
  int AnimationAtFrame(int frame) const;
  int FrameCount() const { return frame_count_; }
  // The root bones of the animation keep its first frame's translation.
  void MakeSkeletalTranslationStatic(int index);

  // Jump to an animation's first frame, no blending. False (and no change)
  // for an unknown index or name.
  bool SwitchToAnimation(int index);
  bool SwitchToAnimation(std::string_view name);
  // The name of the animation holding the current frame ("" when none).
  std::string CurrentAnimation() const;

  // Model-space bone matrices at the current frame (the mesh offset
  // applied); bone b follows Mesh().skeleton.bones[b].
  const std::vector<glm::mat4>& BoneMatrices() const;
  // One bone by exact name, model space; nullopt when the skeleton lacks it.
  std::optional<glm::mat4> BoneMatrix(std::string_view bone) const;
  // The same in world space (AbsoluteMatrix * BoneMatrix).
  std::optional<glm::mat4> AbsoluteBoneMatrix(std::string_view bone) const;
  // Posed vertex positions in model space for a frame (offset applied).
  void PosedPositions(int frame, std::vector<glm::vec3>& out) const;
  // Model-space bone matrices at any frame of the list (offset applied).
  void PoseAt(int frame, std::vector<glm::mat4>& out) const;

  // Advances the frame and evaluates the pose of the new frame.
  void Progress(double dt) override;
  // Through the mesh posed at the current frame, in world space.
  std::optional<RayHit> RayCast(const glm::vec3& origin, const glm::vec3& direction) const override;

 private:
  SkinnedMesh mesh_;
  std::vector<ActorAnimation> animations_;
  std::vector<BoneTransform> rest_;  // frame 0 of the mesh's pose, for fitting clips
  std::string file_;
  glm::vec3 offset_{0.0f};
  int frame_count_ = 0;
  std::uint64_t revision_ = NewRevision();
  mutable std::vector<glm::mat4> bones_;
  mutable int bones_frame_ = -1;
  mutable ActorReference bones_reference_ = ActorReference::Skeleton;
};

// Nearest hit of a ray on the triangles of posed positions, everything in
// one space; the normal follows the winding (flipped on request).
std::optional<RayHit> RayCastTriangles(const std::vector<glm::vec3>& positions,
                                       const std::vector<std::uint32_t>& indices, const glm::vec3& origin,
                                       const glm::vec3& direction, bool flipNormal);
// Transforms a model-space hit into world space with a node's matrix.
std::optional<RayHit> RayCastPosedMesh(const glm::mat4& world, const std::vector<glm::vec3>& positions,
                                       const std::vector<std::uint32_t>& indices, const glm::vec3& origin,
                                       const glm::vec3& direction, bool flipNormal);

}  // namespace platform
