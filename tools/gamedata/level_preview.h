// Pictures of a level seen from a camera: a small software renderer
// (textured triangles, z-buffer, sun light, haze) for the preview frames.
#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "gamedata.h"
#include "level_plans.h"

namespace gamedata {

// textures: one picture per level material (LevelMat order).
Image RenderLevelView(const LevelPlan& plan, const std::vector<Image>& textures, glm::vec3 eye, glm::vec3 target,
                      int width, int height);

}  // namespace gamedata
