// Putting a level into the engine: its scene, its materials and its world
// (characters, hero, weapon).
#pragma once
#include <string>

struct T_GameEngine_01;

// Where the last level scene was loaded from (the level command reloads its
// script from there, the editors save beside it).
struct T_Last_Load_Level {
  std::string LevelFolder;  // "Levels\1\"
  std::string SceneFile;    // "Level.3DS"
  std::string ScriptFile;   // LevelFolder + "Levels.Script"
};
extern T_Last_Load_Level LastLoadLevel;

void LoadLevelScene(T_GameEngine_01& engine, const std::string& folder, const std::string& file, bool materials,
                    bool lightMaps, float scale, int octreeDepth);
void SetupLevelMaterials(T_GameEngine_01& engine);
void LoadLevelWorld(T_GameEngine_01& engine);
