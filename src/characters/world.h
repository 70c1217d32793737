// The part of the engine's record that the characters live in: the level's
// walls and walkable places, the hero, the bots and what they are made from.
// The engine's record builds on it, so that code below the engine is given
// this part and never the whole engine.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/asset_list.h"
#include "base/level_rays.h"
#include "characters/bot_body.h"
#include "characters/catalogue.h"
#include "characters/hero.h"
#include "platform/geom/walk_grid.h"

namespace platform {
class DummyCube;
}

struct T_Game_World {
  float FrameTime = 0;
  T_GAME_PATCH Assets;
  std::string GameFolder;
  T_Storage Storage;
  platform::DummyCube* DynamicRoot = nullptr;
  int KeysLeft = 0;
  std::vector<T_Level_Mesh> LevelMeshes;
  // Where characters can stand and walk in the level, made when it loads;
  // bots find their way on it and are placed on it.
  std::unique_ptr<platform::WalkGrid> Walk;
  std::vector<T_Player_smd_Proxy> Bots;
  T_Player_smd Hero;
};
