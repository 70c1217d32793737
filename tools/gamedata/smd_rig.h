// A humanoid skeleton with 3ds Max Biped bone names, built from a few body
// proportions. Models stand on the origin, Z up, facing -Y (their right hand
// on -X), as SMD characters are stored.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "smd_model.h"

namespace gamedata::smd {

// Bones in file order; parents always come first.
enum BoneId {
  kRoot, kPelvis, kSpine, kChest, kNeck, kHead,
  kLClavicle, kLUpperArm, kLForearm, kLHand,
  kRClavicle, kRUpperArm, kRForearm, kRHand,
  kLThigh, kLCalf, kLFoot, kRThigh, kRCalf, kRFoot,
  kBoneCount
};

// Body proportions; lengths in model units (a grown man is about 190).
struct Build {
  std::string prefix = "Bip01";  // bone name prefix: "Bip01 R Hand"
  float height = 190.0f;         // feet to the top of the head
  float shoulders = 0.13f;       // half shoulder width, as a fraction of height
  float hips = 0.055f;           // half distance between the hip joints
  float chest = 0.11f;           // half chest width
  float depth = 0.065f;          // half chest depth
  float belly = 1.0f;            // waist width relative to the chest
  float limbs = 1.0f;            // thickness of arms and legs
  float head = 0.065f;           // head radius
  float legs = 1.0f;             // leg length relative to the usual
};

struct Rig {
  Build build;
  std::vector<Bone> bones;
  Frame bind;                       // local transforms, no rotations
  std::vector<glm::vec3> joints;    // model-space joint positions at bind
};

Rig MakeRig(const Build& build);

}  // namespace gamedata::smd
