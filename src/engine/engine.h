// The engine record that owns all game state, and the frame update that
// advances it in a fixed order.
#pragma once
#include <string>

#include "characters/world.h"
#include "ui/interface.h"
#include "ui/menu.h"

namespace platform {
class Camera;
class CollisionManager;
class DummyCube;
class FreeForm;
class Node;
class ParticleManager;
class SoundLibrary;
class MaterialLibrary;
class SoundEmitter;
struct Font;
}  // namespace platform

// The whole game's state: the world the characters live in, and the menu,
// the HUD, the music and the window around it.
struct T_GameEngine_01 : T_Game_World {
  std::string MusicKey;
  bool Paused = false;
  int WindowWidth = 0, WindowHeight = 0;
  const platform::Font* HudFont = nullptr;
  T_Game_Interface GameInterface;
  T_Game_Menu Menu;
  platform::Camera* Camera = nullptr;
  platform::CollisionManager* DCEManager = nullptr;
  platform::ParticleManager* TrailPFX = nullptr;
  platform::ParticleManager* RedTrailPFX = nullptr;
  platform::ParticleManager* BoomPFX = nullptr;
  platform::ParticleManager* BoomTrailPFX = nullptr;
  platform::Node* MenuRoot = nullptr;
  int BotCount = 0;
  int LevelMeshCount = 0;
  // Added to the record so that bot skins reach the main window's GLMatLib2,
  // which they are added to, without a way up to the window.
  platform::MaterialLibrary* SkinMaterials = nullptr;
};

extern T_GameEngine_01 Engine;

// The scene components the engine works with; they belong to the main window.
struct T_EngineComponents {
  const platform::Font* HudFont = nullptr;
  platform::Camera* Camera = nullptr;
  platform::ParticleManager* BoomTrail = nullptr;
  platform::ParticleManager* BoomPFX = nullptr;
  platform::ParticleManager* RedTrail = nullptr;
  platform::ParticleManager* Trail = nullptr;
  platform::SoundLibrary* SoundLibrary = nullptr;
  platform::MaterialLibrary* GameMaterials = nullptr;
  platform::Node* LinkMenu = nullptr;
  platform::Node* LinkWorld = nullptr;
  platform::CollisionManager* DCEManager = nullptr;
  platform::MaterialLibrary* SkinMaterials = nullptr;  // GLMatLib2
  platform::SoundEmitter* MusicEmitter = nullptr;  // "mm" under the player camera
  bool SoundActive = false;                         // an audio device is playing
};

void InitEngine(T_GameEngine_01& engine);
void BindEngineComponents(T_GameEngine_01& engine, const T_EngineComponents& components);
void UpdateEngine(T_GameEngine_01& engine, float dt);
void UpdateMusic(T_GameEngine_01& engine);
void SetPaused(T_GameEngine_01& engine, bool value);
void RefreshWorld(T_GameEngine_01& engine);
void ClearDynamicRoot(T_GameEngine_01& engine);
void UpdateBotDetail(T_GameEngine_01& engine, int maxFull, float range);
// Makes the engine's walk grid from a level mesh's octree (built first).
void BuildWalkGrid(T_GameEngine_01& engine, const platform::FreeForm& mesh);
void HitHero(T_GameEngine_01& engine, float dt);

// Bots only come, never go: this many at most (the spawn keys repeat while
// held). Reaching the bound is logged.
constexpr int MAX_BOTS = 200;
// A bot of catalogue entry kindIndex at position; returns its index in Bots,
// or -1 when there is no such kind (no catalogue yet) or the bound is reached.
// References into Bots do not survive it: keep indexes.
int SpawnBot(T_GameEngine_01& engine, int kindIndex, const glm::vec4& position);
// The engine's bot keys: "~" revives every bot, "+" spawns a random kind of
// the first ten, "0" the eleventh, each at a random place near the origin.
void BotKeys(T_GameEngine_01& engine);
// Spawns the bots of the «БОТ» points (kind = the argument, an index into the
// catalogue). Called once the level has started.
void SpawnScriptBots(T_GameEngine_01& engine);

