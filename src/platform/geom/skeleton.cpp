// Pose maths: local bone transforms to model-space matrices, clips fitted to
// a skeleton, and CPU skinning of positions.
#include "platform/geom/skeleton.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {
namespace {

// Builds the same rotation as LocalMatrix, but as a quaternion, so that ComputePose can slerp
// between the rotations of two frames.
glm::quat EulerToQuat(const glm::vec3& r) {
  // R = Rz * Ry * Rx: X is applied first.
  return glm::angleAxis(r.z, glm::vec3(0, 0, 1)) * glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
         glm::angleAxis(r.x, glm::vec3(1, 0, 0));
}

}  // namespace

// Linear scan, so with repeated names the lowest index is returned.
int Skeleton::Find(std::string_view name) const {
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// glm::rotate multiplies on the right, so the result is T * Rz * Ry * Rx: a point is rotated about
// X, then Y, then Z, and then translated.
glm::mat4 LocalMatrix(const BoneTransform& t) {
  glm::mat4 m(1.0f);
  m = glm::translate(m, t.position);
  m = glm::rotate(m, t.rotation.z, glm::vec3(0, 0, 1));
  m = glm::rotate(m, t.rotation.y, glm::vec3(0, 1, 0));
  m = glm::rotate(m, t.rotation.x, glm::vec3(1, 0, 0));
  return m;
}

AnimationClip FitClipToSkeleton(const AnimationClip& clip, const Skeleton& skeleton,
                                const std::vector<BoneTransform>& restPose) {
  AnimationClip out;
  out.name = clip.name;
  // track[b] is the clip track of skeleton bone b, or -1; with repeated names in the clip,
  // std::find takes the first track.
  std::vector<int> track(skeleton.bones.size(), -1);
  for (std::size_t b = 0; b < skeleton.bones.size(); ++b) {
    // out.bones repeats the skeleton's names, so the tracks of out follow skeleton.bones index for
    // index.
    out.bones.push_back(skeleton.bones[b].name);
    auto it = std::find(clip.bones.begin(), clip.bones.end(), skeleton.bones[b].name);
    if (it != clip.bones.end()) track[b] = static_cast<int>(it - clip.bones.begin());
  }
  out.frames.resize(clip.frames.size());
  for (std::size_t f = 0; f < clip.frames.size(); ++f) {
    auto& frame = out.frames[f];
    // resize fills each slot with an identity BoneTransform, which stays when the clip lacks the
    // track and restPose is too short.
    frame.resize(skeleton.bones.size());
    for (std::size_t b = 0; b < skeleton.bones.size(); ++b) {
      int t = track[b];
      // A frame too short to hold the track also falls back to the rest pose.
      if (t >= 0 && static_cast<std::size_t>(t) < clip.frames[f].size()) {
        frame[b] = clip.frames[f][t];
      } else if (b < restPose.size()) {
        frame[b] = restPose[b];
      }
    }
  }
  return out;
}

void ComputePose(const Skeleton& skeleton, const AnimationClip& clip, float frame, bool staticRootTranslation,
                 std::vector<glm::mat4>& out) {
  std::size_t count = skeleton.bones.size();
  out.assign(count, glm::mat4(1.0f));
  // With no frames, every bone keeps the identity matrix from the assign above.
  if (clip.frames.empty()) return;
  float last = static_cast<float>(clip.frames.size() - 1);
  // A non-finite frame, infinity included, plays frame 0. Example with 4 frames: frame 2.25 gives
  // f0 2, f1 3 and blend 0.25, while frame 7 clamps to 3, where f1 stays 3 and blend is 0.
  float f = std::isfinite(frame) ? std::clamp(frame, 0.0f, last) : 0.0f;
  std::size_t f0 = static_cast<std::size_t>(std::floor(f));
  std::size_t f1 = std::min(f0 + 1, clip.frames.size() - 1);
  float blend = f - static_cast<float>(f0);
  const auto& a = clip.frames[f0];
  const auto& b = clip.frames[f1];
  for (std::size_t i = 0; i < count; ++i) {
    // A bone missing from frame f0 uses the identity transform, and one missing from f1 holds its
    // f0 transform.
    BoneTransform ta = i < a.size() ? a[i] : BoneTransform{};
    BoneTransform tb = i < b.size() ? b[i] : ta;
    int parent = skeleton.bones[i].parent;
    glm::mat4 local;
    // Whole frames take the Euler matrix directly; otherwise rotations slerp and positions
    // interpolate linearly.
    if (blend == 0.0f) {
      local = LocalMatrix(ta);
    } else {
      glm::quat q = glm::slerp(EulerToQuat(ta.rotation), EulerToQuat(tb.rotation), blend);
      local = glm::translate(glm::mat4(1.0f), glm::mix(ta.position, tb.position, blend)) * glm::mat4_cast(q);
    }
    // Only the translation column is replaced, so roots still rotate; a root that frame 0 lacks
    // keeps its own translation.
    if (staticRootTranslation && parent < 0 && i < clip.frames[0].size()) {
      local[3] = glm::vec4(clip.frames[0][i].position, 1.0f);
    }
    // Parents come before their children, so their matrices are ready.
    out[i] = (parent >= 0 && static_cast<std::size_t>(parent) < i) ? out[parent] * local : local;
  }
}

std::vector<glm::mat4> ComputePose(const Skeleton& skeleton, const AnimationClip& clip, float frame,
                                   bool staticRootTranslation) {
  std::vector<glm::mat4> out;
  ComputePose(skeleton, clip, frame, staticRootTranslation, out);
  return out;
}

void SkinningMatrices(const std::vector<glm::mat4>& global, const std::vector<glm::mat4>& inverseBind,
                      std::vector<glm::mat4>& out) {
  out.resize(global.size());
  for (std::size_t i = 0; i < global.size(); ++i) {
    // A bone without an inverse bind matrix uses its model-space matrix alone.
    out[i] = i < inverseBind.size() ? global[i] * inverseBind[i] : global[i];
  }
}

void SkinPositions(const SkinnedMesh& mesh, const std::vector<glm::mat4>& skinning, std::vector<glm::vec3>& out) {
  out.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const SkinnedVertex& v = mesh.vertices[i];
    glm::vec4 p(v.position, 1.0f);
    glm::vec3 sum(0.0f);
    float total = 0.0f;
    for (int k = 0; k < 4; ++k) {
      float w = v.weights[k];
      int bone = v.bones[k];
      // Links with no weight, or with a bone outside skinning, are skipped, and the sum is divided
      // by the weight kept: 0.6 on a valid bone and 0.4 on a missing one move the vertex wholly by
      // the valid bone.
      if (w <= 0.0f || bone < 0 || static_cast<std::size_t>(bone) >= skinning.size()) continue;
      sum += w * glm::vec3(skinning[bone] * p);
      total += w;
    }
    // A vertex with no usable link stays at its bind position.
    out[i] = total > 0.0f ? sum / total : v.position;
  }
}

}  // namespace platform
