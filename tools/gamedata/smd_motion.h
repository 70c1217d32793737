// Animation clips for the humanoid rig: standing, walking, running, firing,
// throwing, using and dying, all holding a hand weapon in the right hand.
#pragma once
#include <string>

#include "smd_model.h"
#include "smd_rig.h"

namespace gamedata::smd {

enum class Motion { Stand, Walk, Run, Fire, WalkFire, Throw, Use, Death };

// A clip of the given frame count. Looping motions end one step before their
// first frame, so the loop closes; the death ends lying still on the back.
// Walking and running keep the root above the same spot.
Clip MakeClip(const Rig& rig, Motion motion, const std::string& name, int frames);

}  // namespace gamedata::smd
