// The developer's test window: load a level scene with chosen options, or
// rebuild the level mesh's octree with another depth. Plain handlers; the
// ImGui window is in tool_windows_ui.cpp.
#pragma once
#include <string>

struct T_GameEngine_01;
struct T_Game_World;

struct T_TestWindow {
  std::string Folder;  // level folder relative to the game folder, "Levels\1\"
  std::string File;    // scene file of that folder
  bool Materials = true;
  bool LightMaps = false;
  int Depth = 4;    // octree depth, 1 to 8
  int Scale = 100;  // hundredths, 1 to 10000
  std::string Message;
};

constexpr int TEST_MIN_DEPTH = 1, TEST_MAX_DEPTH = 8;
constexpr int TEST_MIN_SCALE = 1, TEST_MAX_SCALE = 10000;

// The folder and file of the level that is loaded (kept when none is).
void DefaultTestWindow(T_TestWindow& w);
// Loads the scene with the window's options. On failure the message says
// why, the level loaded before stays the loaded one and the game goes on.
bool TestLoadScene(T_GameEngine_01& engine, T_TestWindow& w);
// Whether there is a level mesh to rebuild.
bool CanRebuildOctree(const T_Game_World& world);
// Rebuilds the first level mesh's octree with depth Depth; false with a
// message when no level is loaded.
bool TestRebuildOctree(T_Game_World& world, T_TestWindow& w);
