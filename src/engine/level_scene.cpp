// The level's scene: one free-form mesh reused by every load, with its octree,
// static collision body and walk grid; and the alpha-test set-up of the game
// materials.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"

T_Last_Load_Level LastLoadLevel;

namespace {

constexpr float kWalkCell = 50.0f;  // as the level check's

// Level textures lie beside the scene file, and pictures are decoded when they
// are first drawn, long after the current folder went back to the game
// folder: pin the files found here to their full paths now.
void PinTexturesHere(platform::MaterialLibrary* lib) {
  if (!lib) return;
  for (size_t i = 0; i < lib->Count(); ++i) {
    platform::Material& m = lib->At(i);
    if (m.textureFile.empty() || std::filesystem::path(platform::SlashPath(m.textureFile)).is_absolute()) continue;
    if (!platform::FileExists(m.textureFile)) continue;
    m.textureFile = std::filesystem::absolute(platform::ResolvePath(m.textureFile)).string();
    platform::MaterialLibrary::Forget(m);
  }
}

}  // namespace

// The level's walkable places, from the octree's triangles (already placed
// in the world as the game sees them).
void BuildWalkGrid(T_GameEngine_01& engine, const platform::FreeForm& mesh) {
  const auto started = std::chrono::steady_clock::now();
  const platform::Octree& octree = mesh.GetOctree();
  platform::LevelMesh triangles;
  triangles.corners.reserve(octree.TriangleCount() * 3);
  for (std::uint32_t t = 0; t < octree.TriangleCount(); ++t) {
    const auto corners = octree.Triangle(t);
    const bool finite = std::all_of(corners.begin(), corners.end(), [](const glm::vec3& c) {
      return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
    });
    if (finite) triangles.corners.insert(triangles.corners.end(), corners.begin(), corners.end());
  }
  engine.Walk = std::make_unique<platform::WalkGrid>(std::move(triangles), kWalkCell);
  for (T_Player_smd_Proxy& bot : engine.Bots) bot.WayLength = 0;  // places of the old grid
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", ms);
  platform::Log("LEVEL", "walk grid: " + std::to_string(engine.Walk->PlaceCount()) + " places in " + took + " ms");
}

void LoadLevelScene(T_GameEngine_01& engine, const std::string& folder, const std::string& file, bool materials,
                    bool lightMaps, float scale, int octreeDepth) {
  LastLoadLevel.LevelFolder = folder;
  LastLoadLevel.SceneFile = file;
  // However the scene came (a level name, "ИГРАТЬ", the test window), its
  // script is the folder's: the editor's save guard looks here.
  LastLoadLevel.ScriptFile = folder + "Levels.Script";
  engine.LevelMeshCount = 1;
  engine.LevelMeshes.resize(1);
  T_Level_Mesh& entry = engine.LevelMeshes[0];
  entry.Number = 1;
  if (!entry.SceneMesh) {
    platform::Node* world = engine.Storage.ActorParent;
    if (!world) throw std::runtime_error("no world to load the level scene into");
    entry.SceneMesh = &world->AddChild<platform::FreeForm>("LevelMesh");
  }
  platform::FreeForm& mesh = *entry.SceneMesh;

  platform::SetCurrentFolder(platform::ResolvePath(engine.GameFolder + "/" + platform::SlashPath(folder)));
  mesh.materials = materials ? engine.Storage.MaterialLibrary : nullptr;
  mesh.lightmaps = lightMaps ? engine.Storage.LightmapLibrary : nullptr;
  mesh.autoCentering = true;
  mesh.StructureChanged();
  mesh.LoadFromFile(file);
  PinTexturesHere(mesh.materials);
  for (int i = 0; i < 3; ++i) mesh.StructureChanged();
  mesh.SetScale({scale, scale, scale});
  mesh.SetDirection({0.0f, 1.0f, 0.0f});
  mesh.BuildOctree(octreeDepth);
  if (engine.DCEManager) {
    platform::StaticBody& body = engine.DCEManager->Static(mesh);
    body.friction = 10.0f;
    body.bounceFactor = 0.3f;
  }
  BuildWalkGrid(engine, mesh);
  platform::SetCurrentFolder(engine.GameFolder);
  platform::Log("LEVEL", "loaded " + folder + file + " (" + std::to_string(mesh.Mesh().indices.size() / 3) +
                             " triangles, octree depth " + std::to_string(octreeDepth) + ")");
}

void SetupLevelMaterials(T_GameEngine_01& engine) {
  platform::MaterialLibrary* lib = engine.Storage.MaterialLibrary;
  if (!lib) return;
  for (size_t i = 0; i < lib->Count(); ++i) {
    platform::Material& m = lib->At(i);
    m.blending = platform::Blending::AlphaTest50;
    if (m.imageAlpha != platform::ImageAlpha::Default) platform::MaterialLibrary::Forget(m);
    m.imageAlpha = platform::ImageAlpha::Default;
  }
  for (size_t i = 0; i < lib->Count(); ++i) {
    platform::Material& m = lib->At(i);
    if (m.name != "07 - Default") continue;
    m.blending = platform::Blending::AlphaTest100;
    platform::MaterialLibrary::Forget(m);
    m.imageAlpha = platform::ImageAlpha::AlphaFromIntensity;
    m.textureMode = platform::TextureMode::Modulate;
    m.diffuse.a = 0.0f;
  }
}
