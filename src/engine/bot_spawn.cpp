// Bringing bots into the world: a bot of a catalogue kind with a random skin,
// and the engine's keys that spawn and revive them.
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "characters/bot_behaviour.h"
#include "engine/engine.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/window/input.h"

namespace {

constexpr glm::vec4 kBotSize{40, 100, 40, 0};
constexpr int kSkinCount = 11;  // pictures "1.jpg" to "11.jpg" in the kind's folder
constexpr int kSpawnPause = 50;  // ms after each key spawn
constexpr int kRandomKinds = 10;  // "+" picks among the first ten kinds
constexpr int kLastKind = 10;     // "0" spawns this one

// The keys' place: around the world origin, not around the hero.
glm::vec4 RandomSpawnPlace() {
  const int x1 = platform::Random(3000);
  // x is the difference of two draws, so it falls on either side of the origin; draws of 2500 and
  // 400 give x = 2100.
  const float x = static_cast<float>(x1 - platform::Random(3000));
  const float y = static_cast<float>(platform::Random(50) + 55);
  const int z1 = platform::Random(3000);
  const float z = static_cast<float>(z1 - platform::Random(3000));
  return {x, y, z, 0};
}

}  // namespace

int SpawnBot(T_GameEngine_01& engine, int kindIndex, const glm::vec4& position) {
  T_Storage& storage = engine.Storage;
  // An index outside the catalogue, which includes any index while the catalogue is empty, or a
  // missing dynamic root, is logged and returns -1 without touching Bots.
  if (kindIndex < 0 || kindIndex >= static_cast<int>(storage.Entries.size()) || !engine.DynamicRoot) {
    platform::Log("BOTS", "no bot of kind " + std::to_string(kindIndex) + " can be made (catalogue of " +
                              std::to_string(storage.Entries.size()) + " kinds)");
    return -1;
  }
  // At the bound, -1 comes back without a log; the log is written once, by the call that reaches
  // the bound.
  if (engine.BotCount >= MAX_BOTS) return -1;

  engine.BotCount += 1;
  // Growing Bots may move its elements, which is why only indexes are kept across calls.
  engine.Bots.resize(static_cast<size_t>(engine.BotCount));
  const int index = engine.BotCount - 1;
  T_Player_smd_Proxy& bot = engine.Bots[static_cast<size_t>(index)];
  const T_Actors_Storage_X& kind = storage.Entries[static_cast<size_t>(kindIndex)];
  // The name counts from one: the first bot, at index 0, is BOT1.
  InitBot(bot, *engine.DynamicRoot, "BOT" + std::to_string(engine.BotCount), BotStandingPlace(engine, position));

  std::vector<std::string> skins;
  // The files 1.jpg to 11.jpg in the kind's folder are tried. Missing numbers are skipped, and
  // each file found is added once to the skin library, named by its own path.
  for (int k = 1; k <= kSkinCount; ++k) {
    const std::string file = kind.Folder + "\\" + std::to_string(k) + ".jpg";
    if (!platform::FileExists(file)) continue;
    if (engine.SkinMaterials && !engine.SkinMaterials->Find(file)) engine.SkinMaterials->Add(file, file);
    skins.push_back(file);
  }
  platform::Randomize();
  // c counts from one so that zero can mean no skin. With 1.jpg, 2.jpg and 5.jpg found, c = 2
  // picks 2.jpg; with none found, the material stays empty.
  const int c = skins.empty() ? 0 : platform::RandomRange(1, static_cast<int>(skins.size()) + 1);
  bot.Model->material = c > 0 ? skins[static_cast<size_t>(c - 1)] : std::string();

  SetBotModels(bot, kind.Actor, storage.Entries[0].Actor);
  if (engine.DCEManager) SetBotCollider(bot, *engine.DCEManager, kBotSize, 0, 0.1f, 0.1f);
  SetBotWeapon(bot, storage.WeaponMeshes.empty() ? nullptr : storage.WeaponMeshes[0]);
  bot.WorldRoot = engine.DynamicRoot;
  bot.WalkAccel = kind.WalkAccel;
  bot.Health = static_cast<float>(kind.Health);
  bot.Kind = kind.Kind;
  bot.Model->SetVisible(true);
  bot.WeaponModel->SetVisible(false);
  AttachBotWeapon(bot);
  PrepareBotFire(bot);
  PrepareBotShouts(bot);

  if (engine.BotCount == MAX_BOTS)
    platform::Log("BOTS", std::to_string(MAX_BOTS) + " bots, the most there can be: no more are spawned");
  return index;
}

void BotKeys(T_GameEngine_01& engine) {
  // The keys are read as held, so these act on each frame the key is down; the 50 ms pause after
  // each spawn spaces out the bots a held key makes.
  if (platform::KeyHeldChar(U'~'))
    for (int i = 0; i < static_cast<int>(engine.Bots.size()); ++i) BotRevive(engine, i);
  if (platform::KeyHeldChar(U'+')) {
    const int kind = platform::Random(kRandomKinds);
    SpawnBot(engine, kind, RandomSpawnPlace());
    platform::SleepMs(kSpawnPause);
  }
  if (platform::KeyHeldChar(U'0')) {
    // kLastKind 10 is the eleventh catalogue entry; with fewer entries, SpawnBot logs and spawns
    // nothing.
    SpawnBot(engine, kLastKind, RandomSpawnPlace());
    platform::SleepMs(kSpawnPause);
  }
}
