// Engine set-up and the frame update, in its fixed order.
#include "engine/engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "base/object_sounds.h"
#include "characters/bot_behaviour.h"
#include "characters/wounds.h"
#include "ui/settings_commands.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/sound.h"
#include "platform/window/input.h"
#include "scripts/script_points.h"
#include "shots/blasts.h"
#include "shots/bullet_pool.h"

T_GameEngine_01 Engine;

namespace {

// Bound once; the music step needs them every frame.
// The three music names, in the order of T_MusicState's paths.
constexpr const char* kMusicNames[3] = {"MusicMenu", "MusicBonus", "MusicGame"};

struct T_MusicState {
  platform::SoundEmitter* Emitter = nullptr;
  bool SoundActive = false;
  std::set<std::string> Missing;  // music files already reported absent
  // The music files as last looked up, and what they were looked up in: the
  // lookup is done again only when the asset list or the library changes.
  std::string Paths[3];
  bool Have[3] = {false, false, false};
  int ListCount = -1;
  const std::string* ListNames = nullptr;
  const platform::SoundLibrary* Library = nullptr;
  std::size_t LibrarySize = 0;
};
T_MusicState Music;

// A bot beyond twice the detail range stops (collision off) after this long.
constexpr float kSleepAfter = 5.0f;

std::string FolderPath(const std::string& relative) {
  return platform::CurrentFolder().string() + "\\" + relative;
}

}  // namespace

void InitEngine(T_GameEngine_01& engine) {
  engine.Paused = false;
  InitStorage(engine.Storage);
  engine.GameFolder = platform::CurrentFolder().string();
  engine.Storage.Folder = engine.GameFolder;
  engine.BotCount = 0;
  engine.LevelMeshCount = 0;
}

void BindEngineComponents(T_GameEngine_01& engine, const T_EngineComponents& c) {
  engine.HudFont = c.HudFont;
  engine.TrailPFX = c.Trail;
  engine.RedTrailPFX = c.RedTrail;
  engine.BoomPFX = c.BoomPFX;
  engine.BoomTrailPFX = c.BoomTrail;
  engine.Camera = c.Camera;
  engine.DCEManager = c.DCEManager;
  engine.MenuRoot = c.LinkMenu;
  engine.DynamicRoot = c.LinkWorld ? &c.LinkWorld->AddChild<platform::DummyCube>("DynamicRoot") : nullptr;
  engine.Storage.MaterialLibrary = c.GameMaterials;
  engine.Storage.LightmapLibrary = c.GameMaterials;
  engine.Storage.SoundLibrary = c.SoundLibrary;
  ObjectSoundLibrary = c.SoundLibrary;
  engine.Storage.ActorParent = c.LinkWorld;
  engine.SkinMaterials = c.SkinMaterials;
  Music.Emitter = c.MusicEmitter;
  Music.SoundActive = c.SoundActive;
}

void SetPaused(T_GameEngine_01& engine, bool value) {
  engine.Menu.Active = value;
  engine.Paused = value;
}

void UpdateMusic(T_GameEngine_01& engine) {
  platform::SoundLibrary* library = engine.Storage.SoundLibrary;
  if (!Music.SoundActive || !library || !Music.Emitter) return;
  if (Music.ListCount != engine.Assets.Count || Music.ListNames != engine.Assets.Names.data() ||
      Music.Library != library || Music.LibrarySize != library->Count()) {
    for (int k = 0; k < 3; ++k) {
      const std::string asset = FindAsset(engine.Assets, kMusicNames[k]);
      // The folder itself is no music file.
      Music.Paths[k] = asset.empty() ? std::string() : FolderPath(asset);
      const std::string& path = Music.Paths[k];
      if (path.empty() || library->Find(path)) continue;
      if (platform::FileExists(path)) library->Add(path, path);
      else if (Music.Missing.insert(path).second)
        platform::Log("MUSIC", "no file " + path + ": " + kMusicNames[k] + " stays silent");
    }
    for (int k = 0; k < 3; ++k) Music.Have[k] = !Music.Paths[k].empty() && library->Find(Music.Paths[k]);
    Music.ListCount = engine.Assets.Count;
    Music.ListNames = engine.Assets.Names.data();
    Music.Library = library;
    Music.LibrarySize = library->Count();
  }
  platform::SoundEmitter& emitter = *Music.Emitter;
  emitter.library = library;

  int wanted = engine.Menu.Active ? 0 : 2;
  const glm::vec3 hero = glm::vec3(HeroPosition(engine.Hero));
  for (const auto& point : ScriptPoints)
    if (point.Action == "GameKey>*>" && point.Active && glm::length(glm::vec3(point.Position) - hero) <= 700.0f)
      wanted = 1;

  if (engine.MusicKey != kMusicNames[wanted]) {
    emitter.Stop();
    engine.MusicKey = kMusicNames[wanted];
  }
  const std::string& sample = Music.Paths[wanted];
  emitter.maxDistance = 2000.0f;
  emitter.minDistance = 500.0f;
  emitter.loop = true;
  emitter.music = true;
  // A sample that is not there is not asked for again on every frame.
  const bool have = Music.Have[wanted];
  if (emitter.sample != sample || (!emitter.playing && have)) {
    emitter.sample = sample;
    if (have) emitter.Play();
  }
}

void UpdateBotDetail(T_GameEngine_01& engine, int maxFull, float range) {
  // The nearest living bots within range get the full model; every living
  // bot within twice the range keeps its collision body, and so walks, fires
  // and blocks the hero. Bots farther away go to sleep after a while.
  constexpr int kMostFull = 8;
  maxFull = std::clamp(maxFull, 0, kMostFull);
  std::array<std::pair<float, int>, kMostFull> nearest{};
  int found = 0;
  const glm::vec3 hero = glm::vec3(HeroPosition(engine.Hero));
  for (int i = 0; i < static_cast<int>(engine.Bots.size()); ++i) {
    T_Player_smd_Proxy& bot = engine.Bots[static_cast<size_t>(i)];
    if (!bot.Model) continue;
    bot.Model->SetVisible(false);
    if (bot.WeaponModel) bot.WeaponModel->SetVisible(false);
    if (bot.Health <= 0 || !bot.FarModel || !bot.Body) continue;
    const float d = glm::length(bot.Body->AbsolutePosition() - hero);
    const bool awake = d <= 2 * range;
    bot.FarModel->SetVisible(awake);
    if (auto* body = bot.Collider) {
      if (awake) {
        body->active = true;
        bot.DetailTimer.Remaining = 0;
      } else if (TimerTick(bot.DetailTimer, engine.FrameTime, kSleepAfter) == 0) {
        body->active = false;
      }
    }
    if (d > range || maxFull == 0) continue;
    // Insertion into the short list of the nearest, kept sorted.
    int at = std::min(found, maxFull - 1);
    if (found == maxFull && d >= nearest[static_cast<size_t>(at)].first) continue;
    while (at > 0 && nearest[static_cast<size_t>(at - 1)].first > d) {
      nearest[static_cast<size_t>(at)] = nearest[static_cast<size_t>(at - 1)];
      --at;
    }
    nearest[static_cast<size_t>(at)] = {d, i};
    found = std::min(found + 1, maxFull);
  }
  for (int k = 0; k < found; ++k) {
    T_Player_smd_Proxy& bot = engine.Bots[static_cast<size_t>(nearest[static_cast<size_t>(k)].second)];
    bot.Model->SetVisible(true);
    if (bot.WeaponModel) bot.WeaponModel->SetVisible(true);
    bot.FarModel->SetVisible(false);
  }
}

void HitHero(T_GameEngine_01& engine, float dt) {
  // No hero has been made when the game went from the main menu into a level
  // ("ИГРАТЬ"): nothing can hit him, and he cannot die.
  if (!engine.Hero.Actor) return;
  float damage = 0;
  for (auto& slot : BulletPool.Bullets) {
    if (!HitTarget(slot, engine.Hero.Actor, dt, engine.LevelMeshes)) continue;
    damage = slot.Owner == engine.Hero.Name ? 0.0f : std::floor(slot.Damage / 3.0f);
  }
  engine.Hero.Health -= damage;
  if (engine.Hero.Health <= 0) HeroDeath(engine);
}

void UpdateEngine(T_GameEngine_01& engine, float dt) {
  using platform::Key;
  UpdateMusic(engine);
  engine.FrameTime = dt;
  // Escape on a settings page goes back to "Настройки" (or cancels the wait for a key).
  if (platform::KeyHeld(Key::Escape) && !SettingsTookEscape()) {
    LoadMenu(engine.Menu, "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save");
    engine.Paused = !engine.Paused;
    engine.Menu.Active = engine.Paused;
    platform::SleepMs(300);
  }
  UpdateMenu(engine.Menu);
  if (engine.Paused || engine.Menu.Active) {
    HideHud(engine.GameInterface);
  } else {
    ShowHud(engine.GameInterface);
  }
  // Unless the start-up names one, the menu's library (the same main window
  // library the renderer draws HUD sprites from).
  if (!engine.GameInterface.Materials) engine.GameInterface.Materials = engine.Menu.Materials;
  UpdateInterface(engine.GameInterface, {engine.FrameTime, engine.Paused, engine.Menu.Active}, engine.HudFont,
                  engine.Hero, engine.Menu.ScreenWidth, engine.Menu.ScreenHeight, engine.MenuRoot);
  if (engine.Menu.Active || engine.Paused) return;

  UpdateBotDetail(engine, 3, 1700.0f);
  UpdateScriptPoints(engine, dt);
  AttachHeroWeapon(engine.Hero);
  HeroModelUpdate(engine.Hero);
  // A fallen hero is no longer steered: his death animation plays out.
  if (!(engine.Hero.Body && engine.Hero.Health <= 0)) {
    HeroControl(engine.Hero, dt);
    MouseLook(engine.Hero, engine.WindowWidth / 2, engine.WindowHeight / 2, 6);
  }
  FlyBullets(BulletPool, 0.3, dt);
  UpdateBlasts(BulletPool, engine.DynamicRoot, engine.BoomPFX, engine.BoomTrailPFX, dt);
  for (T_Player_smd_Proxy& bot : engine.Bots)
    if (bot.Health > 0) HitBot(BulletPool, bot, dt, engine.LevelMeshes);
  HitHero(engine, dt);
  for (const auto& mesh : engine.LevelMeshes) HitLevelMesh(BulletPool, mesh.SceneMesh, dt);
  BotsStep(engine, dt);
  BotKeys(engine);
}

void RefreshWorld(T_GameEngine_01& engine) {
  if (engine.Paused) return;
  if (!engine.LevelMeshes.empty() && engine.LevelMeshes[0].SceneMesh) engine.LevelMeshes[0].SceneMesh->StructureChanged();
}

void ClearDynamicRoot(T_GameEngine_01& engine) {
  if (engine.DynamicRoot) engine.DynamicRoot->DeleteChildren();
}
