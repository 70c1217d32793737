// SMD models and animations: a reference mesh, and the same bytes as a clip
// fitted to that mesh's skeleton and posed.
#include "fuzz_support.h"
#include "platform/geom/smd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("model.smd", data, size);
  try {
    const platform::SkinnedMesh mesh = platform::LoadSmdMesh(path);
    const platform::AnimationClip clip = platform::LoadSmdAnimation(path);
    std::vector<platform::BoneTransform> rest;
    if (!mesh.pose.frames.empty()) rest = mesh.pose.frames[0];
    rest.resize(mesh.skeleton.bones.size());
    const platform::AnimationClip fitted = platform::FitClipToSkeleton(clip, mesh.skeleton, rest);
    if (fitted.FrameCount() > 0) {
      std::vector<glm::mat4> global, skinning;
      std::vector<glm::vec3> positions;
      platform::ComputePose(mesh.skeleton, fitted, 0.5f, true, global);
      platform::SkinningMatrices(global, mesh.inverseBind, skinning);
      platform::SkinPositions(mesh, skinning, positions);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
