// The skinned body of a character: limbs as tapered prisms, an ellipsoid
// head and a few pieces of gear, every piece moved rigidly by one bone and
// mapped onto one shared skin layout, so any kind's skin fits any body.
#pragma once
#include <string>

#include "smd_model.h"
#include "smd_rig.h"

namespace gamedata::smd {

// Areas of the skin picture; the skin painter and the body share them.
enum Region {
  kFace, kHair, kGear,       // head: its wrap, hat or helmet, worn gear
  kShirt, kBelt, kNeckSkin,  // trunk: chest wrap, hips, neck
  kSleeve, kArm, kHand, kCape,
  kThigh, kShin, kBoot, kMetal,
  kRegionCount
};

// Left, top, right, bottom as fractions of the picture, top row at 0.
struct RegionRect {
  float x0, y0, x1, y1;
};
RegionRect RegionOf(Region region);

struct Outfit {
  int sides = 8;  // prism sides; 4 gives the low-polygon body
  int headRings = 6;
  bool helmet = false;
  bool brimmedHat = false;
  bool shoulderPads = false;
  bool backpack = false;
  bool cape = false;
  bool visor = false;
  bool ironArms = false;     // arms drawn with the metal area
  float rightArm = 1.0f;     // thickness of the right forearm and hand
};

// The mesh on the rig at its bind pose, every triangle naming material.
Model MakeBody(const Rig& rig, const Outfit& outfit, const std::string& material);

}  // namespace gamedata::smd
