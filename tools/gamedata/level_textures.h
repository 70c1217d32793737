// Textures of the demo levels, made from a material's base colour.
#pragma once
#include <glm/vec3.hpp>

#include "gamedata.h"
#include "level_plans.h"

namespace gamedata {

// The 256 x 256 texture of a level material (LevelMat), deterministic.
Image LevelTextureImage(int level, int material, glm::vec3 colour);

}  // namespace gamedata
