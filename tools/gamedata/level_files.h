// The level files of the demo game folder: textures, scenes, scripts,
// preview frames and the level archives.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gamedata.h"
#include "level_plans.h"

namespace gamedata {

// The vertex average of a 3DS file as the game's reader gives it, in the
// file's own frame: what the game's loader centres the level on.
glm::vec3 ImportedBarycentre(const std::filesystem::path& file);

// The lines of a level script for the plan, shifted by -centre (world).
std::vector<std::string> ScriptLines(const LevelPlan& plan, glm::vec3 centre);

// "Levels\N.7z" for N = 1..3 with the files beside them, the preview frames
// under "Levels\N\0\", and the unpacked copies in "Levels\1\".
void MakeLevels(const Output& out);

}  // namespace gamedata
