// Joint positions of the humanoid skeleton from its proportions.
#include "smd_rig.h"

namespace gamedata::smd {

namespace {

struct BoneSpec {
  const char* name;  // after the prefix
  BoneId parent;
};

constexpr BoneSpec kBones[kBoneCount] = {
    {"", kRoot},  // the root takes the prefix alone: "Bip01"
    {" Pelvis", kRoot},     {" Spine", kPelvis},        {" Spine1", kSpine},
    {" Neck", kChest},      {" Head", kNeck},           {" L Clavicle", kNeck},
    {" L UpperArm", kLClavicle}, {" L Forearm", kLUpperArm}, {" L Hand", kLForearm},
    {" R Clavicle", kNeck}, {" R UpperArm", kRClavicle}, {" R Forearm", kRUpperArm},
    {" R Hand", kRForearm}, {" L Thigh", kPelvis},      {" L Calf", kLThigh},
    {" L Foot", kLCalf},    {" R Thigh", kPelvis},      {" R Calf", kRThigh},
    {" R Foot", kRCalf},
};

}  // namespace

Rig MakeRig(const Build& b) {
  Rig rig;
  rig.build = b;
  const float h = b.height;
  // Leg joints scale with the leg length; the trunk sits on top of them.
  const float hip = 0.50f * h * b.legs;
  const float lift = hip - 0.50f * h;  // how much longer legs raise the trunk
  std::vector<glm::vec3>& j = rig.joints;
  j.assign(kBoneCount, glm::vec3(0.0f));
  j[kRoot] = {0, 0, hip + 0.02f * h};
  j[kPelvis] = j[kRoot];
  j[kSpine] = {0, 0, 0.58f * h + lift};
  j[kChest] = {0, 0, 0.68f * h + lift};
  j[kNeck] = {0, 0, 0.82f * h + lift};
  j[kHead] = {0, 0, 0.865f * h + lift};
  const float shoulderZ = 0.805f * h + lift;
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? 1.0f : -1.0f;  // left is +X
    const int o = side == 0 ? 0 : kRClavicle - kLClavicle;
    j[kLClavicle + o] = {s * 0.025f * h, -0.005f * h, shoulderZ};
    j[kLUpperArm + o] = {s * b.shoulders * h, 0, shoulderZ};
    j[kLForearm + o] = {s * (b.shoulders + 0.01f) * h, 0, shoulderZ - 0.18f * h};
    j[kLHand + o] = {s * (b.shoulders + 0.015f) * h, -0.005f * h, shoulderZ - 0.335f * h};
    const int l = side == 0 ? 0 : kRThigh - kLThigh;
    j[kLThigh + l] = {s * b.hips * h, 0, hip};
    j[kLCalf + l] = {s * b.hips * h, -0.005f * h, 0.27f * h * b.legs};
    j[kLFoot + l] = {s * b.hips * h, 0, 0.045f * h};
  }
  rig.bones.resize(kBoneCount);
  rig.bind.resize(kBoneCount);
  for (int i = 0; i < kBoneCount; ++i) {
    rig.bones[i].name = b.prefix + kBones[i].name;
    rig.bones[i].parent = i == kRoot ? -1 : kBones[i].parent;
    rig.bind[i].position = i == kRoot ? j[i] : j[i] - j[kBones[i].parent];
  }
  return rig;
}

}  // namespace gamedata::smd
