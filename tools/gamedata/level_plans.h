// The three demo levels: geometry and script points, in world coordinates
// before the game centres the level on its barycentre.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "level_geometry.h"

namespace gamedata {

struct ScriptPoint {
  glm::vec3 position;  // world, before centring
  float size = 6, radius = 200, recharge = 10;
  std::string action;  // «GameKey>*>», «БОТ>3>»...
  std::string model;   // marker model path, relative to the game folder
  bool blastHere = false;  // a mine: the action's vector is the point's own final position
};

struct LevelPlan {
  int number = 1;
  std::string title;                  // shown on the preview frames
  std::vector<std::string> captions;  // one line per preview frame
  LevelBuilder geometry{{}};
  std::vector<ScriptPoint> points;
  std::vector<glm::vec3> colours;     // base colour per material, for previews
  std::vector<std::pair<glm::vec3, glm::vec3>> views;  // preview cameras: eye, target
};

// number 1 to 3. Materials are named per level ("L2Wall") so that levels
// never share a material of the game's library by accident.
LevelPlan PlanLevel(int number);
constexpr int kLevelCount = 3;

// The materials every level uses, in this order.
enum LevelMat { kGround, kFloor, kWall, kCrate, kMetal, kDeck, kLevelMatCount };
// Texture file of a material of a level ("l2wall.jpg").
std::string LevelTexture(int level, int material);

}  // namespace gamedata
