// The level's scene: one free-form mesh reused by every load, with its octree
// and static collision body; and the alpha-test set-up of the game materials.
#include "commands/commands.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"

namespace {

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

void LoadLevelScene(T_GameEngine_01& engine, const std::string& folder, const std::string& file, bool materials,
                    bool lightMaps, float scale, int octreeDepth) {
  LastLoadLevel.LevelFolder = folder;
  LastLoadLevel.SceneFile = file;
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
