// Putting a level into the engine: its scene, its materials and its world
// (characters, hero, weapon).
#pragma once
#include <string>

struct T_GameEngine_01;

void LoadLevelScene(T_GameEngine_01& engine, const std::string& folder, const std::string& file, bool materials,
                    bool lightMaps, float scale, int octreeDepth);
void SetupLevelMaterials(T_GameEngine_01& engine);
void LoadLevelWorld(T_GameEngine_01& engine);
