// The level world: the character catalogue, the hero with his model,
// animations, camera and collision body, and his weapon in hand.
#include <exception>
#include <string>
#include <vector>

#include "base/host.h"
#include "characters/catalogue.h"
#include "characters/hero.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/objects.h"
#include "platform/window/dialogs.h"
#include "base/archives.h"

namespace {

constexpr glm::vec4 kHeroSize{40, 100, 40, 0};

// Runs one loading step; a failure is logged and kept for the player, and
// the world is built on without it (no bots, or a hero without a model).
template <class F>
void Attempt(std::vector<std::string>& problems, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    platform::Log("WORLD", e.what());
    problems.emplace_back(e.what());
  }
}

}  // namespace

void LoadLevelWorld(T_GameEngine_01& engine) {
  std::vector<std::string> problems;
  T_Storage& storage = engine.Storage;
  T_Player_smd& hero = engine.Hero;

  DeleteModelFiles(storage);
  UnpackPlayersArchive(engine.GameFolder + "\\Models\\");
  Attempt(problems, [&] { LoadCatalogue(storage); });
  platform::SetCurrentFolder(engine.GameFolder);

  hero.WorldRoot = engine.DynamicRoot;
  if (!engine.DynamicRoot) {
    platform::Log("WORLD", "no dynamic root: the hero is not created");
    DeleteModelFiles(storage);
    return;
  }
  // Drawn one at a time: X, then Y, then Z.
  const float x = static_cast<float>(platform::Random(1000));
  const float y = static_cast<float>(platform::Random(100) + 222);
  const float z = static_cast<float>(platform::Random(1000));
  CreateHero(hero, *engine.DynamicRoot, {x, y, z, 0}, "Player1");
  GameHost.SetLoadingStatus("Борвика...");
  GameHost.StepLoadingProgress(1);

  Attempt(problems, [&] {
    platform::SetCurrentFolder(platform::ResolvePath(engine.GameFolder + platform::SlashPath(HeroFolder)));
    LoadHeroModel(hero, HeroMesh, storage.MaterialLibrary);
    for (int i = HERO_STAND; i <= HERO_WALK_FIRE; ++i) AddHeroAnimation(hero, i, HeroAnimationFiles[i]);
  });
  DeleteModelFiles(storage);

  if (engine.Camera) AttachCamera(hero, *engine.Camera);
  hero.TrailPFX = engine.TrailPFX;
  hero.RedTrailPFX = engine.RedTrailPFX;
  hero.SoundLibrary = storage.SoundLibrary;
  if (engine.DCEManager) SetHeroCollider(hero, *engine.DCEManager, kHeroSize, 0, 0.1f, 0.1f);
  platform::SetCurrentFolder(engine.GameFolder);

  Attempt(problems, [&] {
    LoadWeaponModel(hero, WeaponFolder, HandModels[WEAPON_PISTOL].Model, HandModels[WEAPON_PISTOL].Texture);
  });
  platform::Randomize();

  if (!problems.empty()) {
    std::string text = "Не все модели загружены:";
    for (const auto& p : problems) text += "\n" + p;
    platform::ShowMessage(text, "Borvik");
  }
}
