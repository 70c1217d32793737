// The characters of the game as data: the hero and the eleven bot kinds,
// with their folders, files, proportions, outfits, colours and clips.
#pragma once
#include <string>
#include <vector>

#include "smd_body.h"
#include "smd_model.h"
#include "smd_motion.h"
#include "smd_rig.h"
#include "smd_skin.h"

namespace gamedata::smd {

struct ClipSpec {
  std::string file;  // "Walk_Stop.smd"; the clip is named by the part before the first "."
  Motion motion;
  int frames;
};

struct CastMember {
  std::string folder;  // under "Models\Players\"
  std::string mesh;    // the mesh file in that folder
  std::string skin;    // the picture the mesh names, in the same folder
  Build build;
  Outfit outfit;
  Palette palette;
  bool insideOut = false;  // stored inside out: the game turns these meshes over after loading
  std::vector<ClipSpec> clips;
};

// Entry 0 is the hero; entry k (1 to 11) is bot kind k.
const std::vector<CastMember>& Cast();

// The member's mesh on its rig, as it is written to its mesh file.
Model MakeModel(const CastMember& member);

}  // namespace gamedata::smd
