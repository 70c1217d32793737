// Skeletons, animation clips and skinned meshes as plain data, and the pose
// maths: local bone transforms -> model-space bone matrices -> skinning.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/geom/mesh.h"

namespace platform {

struct Bone {
  std::string name;  // "Bip01 R Hand"
  int parent = -1;   // index of an earlier bone, -1 for a root
};

struct Skeleton {
  std::vector<Bone> bones;
  // Index of the bone with exactly this name, or -1.
  int Find(std::string_view name) const;
};

// A bone's transform relative to its parent: translation, then rotation as
// X, Y, Z Euler angles in radians, applied as R = Rz * Ry * Rx.
struct BoneTransform {
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
};
glm::mat4 LocalMatrix(const BoneTransform& t);

// Frames of per-bone local transforms; frames[f][b] belongs to bones[b].
struct AnimationClip {
  std::string name;                // the file name cut before its first "."
  std::vector<std::string> bones;  // the bone of each track, in track order
  std::vector<std::vector<BoneTransform>> frames;

  int FrameCount() const { return static_cast<int>(frames.size()); }
};

struct SkinnedVertex {
  glm::vec3 position{0.0f};  // model space, bind pose
  glm::vec3 normal{0.0f, 0.0f, 1.0f};
  glm::vec2 uv{0.0f};
  std::array<std::int32_t, 4> bones{0, 0, 0, 0};
  std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};  // sum to 1; unused slots 0
};

struct SkinnedMesh {
  Skeleton skeleton;
  AnimationClip pose;  // the mesh file's own frames (animation 0 of an actor)
  std::vector<glm::mat4> inverseBind;  // per bone: inverse model-space matrix of pose frame 0
  std::vector<SkinnedVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::vector<MeshPart> parts;         // material = the texture file name written in the file
};

// Reorders a clip's tracks to follow the skeleton's bones, matched by name.
// Bones the clip lacks keep the rest transform (restPose[b], usually frame 0
// of the mesh's own pose); tracks for bones the skeleton lacks are dropped.
AnimationClip FitClipToSkeleton(const AnimationClip& clip, const Skeleton& skeleton,
                                const std::vector<BoneTransform>& restPose);

// Model-space matrices of every bone at a frame of a clip whose tracks follow
// the skeleton (FitClipToSkeleton). A fractional frame blends the two frames
// around it; frames outside the clip are clamped. With staticRootTranslation
// the root bones keep the translation of the clip's first frame, so the
// animation plays in place. The out vector is resized to the bone count.
void ComputePose(const Skeleton& skeleton, const AnimationClip& clip, float frame,
                 bool staticRootTranslation, std::vector<glm::mat4>& out);
std::vector<glm::mat4> ComputePose(const Skeleton& skeleton, const AnimationClip& clip, float frame,
                                   bool staticRootTranslation);

// global * inverseBind per bone: what moves a bind-pose vertex to the pose.
void SkinningMatrices(const std::vector<glm::mat4>& global, const std::vector<glm::mat4>& inverseBind,
                      std::vector<glm::mat4>& out);
// Posed positions of every vertex, in model space (out is resized).
void SkinPositions(const SkinnedMesh& mesh, const std::vector<glm::mat4>& skinning,
                   std::vector<glm::vec3>& out);

}  // namespace platform
