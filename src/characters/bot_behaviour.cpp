// Bot behaviour: the per-frame pass over all bots, sight and shouts, walking,
// turning and firing, wounds, death with its loot, and revival. The hero's
// death is in hero_death.cpp.
#include "characters/bot_behaviour.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include <glm/geometric.hpp>

#include "characters/bot_body.h"
#include "commands/commands.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/bodies.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"
#include "scripts/script_points.h"

const std::array<T_Bot_Loot, 3> BotLoot = {{
    {"БАКСЫ>1>", "models\\Инвентарь\\баксы\\баксы.3DS", 0},
    {"ПАТРОНЫ>1>", "models\\Инвентарь\\патроны\\shell_box.3DS", 5},
    {"АПТЕЧКА>1>", "models\\Инвентарь\\аптека\\aptechka.3DS", 7},
}};

T_Bot_Voices BotVoices;

namespace {

constexpr float kShoutMin = 700, kShoutMax = 6000;
constexpr int kLuckyDraw = 3;  // a loot row drops when Random(chance) gives this
// No level in the way along the look: farther than anything.
constexpr float kNothingInTheWay = std::numeric_limits<float>::max();

glm::vec3 Unit(const glm::vec3& v) {
  const float l = glm::length(v);
  return l > 0.0f ? v / l : glm::vec3(0.0f);
}

// Distance from the body to the level's first mesh along the look.
float WallAlongLook(const T_GameEngine_01& engine, const T_Player_smd_Proxy& bot) {
  if (engine.LevelMeshes.empty() || !engine.LevelMeshes[0].SceneMesh) return kNothingInTheWay;
  const glm::vec3 from = BotPosition(bot);
  const auto hit = engine.LevelMeshes[0].SceneMesh->RayCast(from, BotLookVector(bot));
  return hit ? glm::distance(from, hit->point) : kNothingInTheWay;
}

// The sample path of a voice key, added to the library once; empty when the
// asset list lacks the key or its file is not a regular file.
std::string VoicePath(const T_GameEngine_01& engine, const std::string& folder, const std::string& key) {
  const std::string asset = FindAsset(engine.Assets, key);
  if (asset.empty()) return {};
  const std::string path = folder + "\\" + asset;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(platform::ResolvePath(path), ec)) return {};
  platform::SoundLibrary* library = engine.Storage.SoundLibrary;
  if (library && !library->Find(path)) library->Add(path, path);
  return path;
}

// How long a death may take before the bot counts as dead without its
// animation running out.
float DeathLimit(const T_Player_smd_Proxy& bot) {
  if (!bot.Model || !bot.Model->master || bot.Model->player.interval <= 0) return BOT_DEATH_FALLBACK;
  const int a = bot.Model->master->FindAnimation(BOT_DEATH);
  if (a < 0) return BOT_DEATH_FALLBACK;
  const platform::ActorAnimation& death = bot.Model->master->Animation(a);
  const int frames = death.endFrame - death.startFrame + 1;
  return static_cast<float>(frames * bot.Model->player.interval) / 1000.0f + BOT_DEATH_MARGIN;
}

// Random(99) - Random(99), drawn in that order.
float Scatter() {
  const int plus = platform::Random(LOOT_SCATTER);
  return static_cast<float>(plus - platform::Random(LOOT_SCATTER));
}

void ShowBot(T_Player_smd_Proxy& bot, bool visible) {
  if (bot.Model) bot.Model->SetVisible(visible);
  if (bot.WeaponModel) bot.WeaponModel->SetVisible(visible);
}

void SetCollision(T_Player_smd_Proxy& bot, bool on) {
  if (bot.Collider) bot.Collider->active = on;
}

}  // namespace

void PrepareBotVoices(T_GameEngine_01& engine) {
  if (BotVoices.Ready) return;
  BotVoices.Ready = true;
  const std::string folder = platform::CurrentFolder().string();
  for (size_t i = 0; i < BotVoices.Shouts.size(); ++i)
    BotVoices.Shouts[i] = VoicePath(engine, folder, "BotS" + std::to_string(i + 1));
  for (size_t i = 0; i < BotVoices.Answers.size(); ++i)
    BotVoices.Answers[i] = VoicePath(engine, folder, "БорвикS" + std::to_string(i + 1));
}

void BotsStep(T_GameEngine_01& engine, float dt) {
  // Without a hero (a start into the main menu) nobody fights or walks.
  const bool hero = engine.Hero.Body != nullptr;
  for (int i = 0; i < static_cast<int>(engine.Bots.size()); ++i) {
    T_Player_smd_Proxy& bot = engine.Bots[static_cast<size_t>(i)];
    AttachBotWeapon(bot);
    PlaceBotModels(bot);
    if (bot.Health <= 0) {
      BotDie(bot, engine.FrameTime);
    } else if (!hero) {
      // standing by
    } else if (bot.Health > BOT_WOUNDED) {
      BotThink(engine, i, dt);
    } else {
      BotWalk(bot);
      BotTurn(bot, BOT_WOUNDED_TURN * dt);
    }
    if (bot.Health > 0 && bot.Health < 100) bot.Health += BOT_HEALING * dt;
  }
}

void BotThink(T_GameEngine_01& engine, int botIndex, float dt) {
  if (botIndex < 0 || botIndex >= static_cast<int>(engine.Bots.size())) return;
  T_Player_smd_Proxy& bot = engine.Bots[static_cast<size_t>(botIndex)];
  const T_Player_smd& hero = engine.Hero;
  if (!bot.Body || !hero.Body) return;

  bot.Sees = false;
  if (TimerTick(bot.SightTimer, dt, BOT_SIGHT_PERIOD) == 0) bot.WallDistance = WallAlongLook(engine, bot);
  const glm::vec3 here = BotPosition(bot);
  const glm::vec3 there = glm::vec3(HeroPosition(hero));
  bot.HeroDistance = glm::distance(here, there);
  const float off = glm::length(Unit(BotLookVector(bot)) - Unit(there - here));
  PrepareBotVoices(engine);

  if (bot.HeroDistance <= BOT_SIGHT_RANGE && off <= BOT_SIGHT_CONE && bot.WallDistance > bot.HeroDistance) {
    bot.Sees = true;
    float period = BOT_SHOUT_PERIOD;
    if (!bot.SawBefore) {
      period = 0;
      bot.VoiceTimer.Remaining = BOT_FIRST_SHOUT;
      bot.SawBefore = true;
    }
    const std::string& shout = BotVoices.Shouts[static_cast<size_t>(platform::RandomRange(1, 5) - 1)];
    const std::string& answer = BotVoices.Answers[static_cast<size_t>(platform::RandomRange(1, 6) - 1)];
    if (TimerTick(bot.VoiceTimer, dt, period) == 0) {
      if (!shout.empty()) PlayObjectSound(bot.Body, shout, kShoutMin, kShoutMax);
      if (!answer.empty()) PlayHeroSound(answer);
    }
  }
  bot.SawBefore = bot.Sees;

  // Far bots (collision off) only look; they neither move nor fire.
  if (!bot.Collider || !bot.Collider->active) return;
  if (bot.Sees) {
    FaceBotModel(bot);
    bot.TurnHold = BOT_TURN_HOLD;
    platform::Randomize();
    bot.TurnRate = platform::Random(3) == 2 ? 1.0f : -1.0f;
    TurnBotTo(bot, *hero.Body);
    if (bot.HeroDistance > BOT_STAND_RANGE) {
      BotWalkFire(bot, hero, engine.FrameTime);
    } else {
      BotStandFire(bot, hero, engine.FrameTime);
    }
  } else {
    if (bot.TurnHold > 0) bot.TurnHold -= dt;
    BotWalk(bot);
    if (TimerTick(bot.TurnTimer, dt, BOT_TURN_PERIOD) == 0) {
      const float s = platform::Random(3) == 2 ? 1.0f : -1.0f;
      bot.TurnRate = s * 8.0f / static_cast<float>(platform::RandomRange(2, 5));
    }
    if (!(bot.TurnHold > 0)) BotTurn(bot, bot.TurnRate * BOT_TURN_UNIT * dt);
    FaceBotModel(bot);
    if (bot.HeroDistance < BOT_HEAR_RANGE && hero.ShotNoise > 0) {
      FaceBotModel(bot);
      bot.TurnHold = BOT_TURN_HOLD;
      TurnBotTo(bot, *hero.Body);
    }
  }
}

void BotWalk(T_Player_smd_Proxy& bot) {
  PlayBotAnimation(bot, BOT_WALK);
  AccelerateBot(bot, {-bot.WalkAccel, 0, 0});
}

void BotTurn(T_Player_smd_Proxy& bot, float degrees) {
  PlayBotAnimation(bot, BOT_WALK);
  if (bot.Body) bot.Body->Turn(degrees);
  FaceBotModel(bot);
}

void BotWalkFire(T_Player_smd_Proxy& bot, const T_Player_smd& hero, float frameTime) {
  // A pistol without figures (no hero made yet) would fire on every frame.
  const float interval = hero.Weapons[WEAPON_PISTOL].FireInterval;
  if (interval > 0 && TimerTick(bot.FireTimer, frameTime, interval) == 0) BotFire(bot, hero);
  PlayBotAnimation(bot, BOT_WALK);
  if (bot.Model && bot.Model->player.currentFrame == bot.Model->player.endFrame && bot.Model->Animation() == BOT_WALK)
    FaceBotModel(bot);
  AccelerateBot(bot, {-bot.WalkAccel, 0, 0});
}

void BotStandFire(T_Player_smd_Proxy& bot, const T_Player_smd& hero, float frameTime) {
  const float interval = BOT_STAND_FIRE_FACTOR * hero.Weapons[WEAPON_PISTOL].FireInterval;
  if (interval > 0 && TimerTick(bot.FireTimer, frameTime, interval) == 0) BotFire(bot, hero);
  PlayBotAnimation(bot, BOT_FIRE);
}

void BotDie(T_Player_smd_Proxy& bot, float frameTime) {
  if (bot.Model && bot.Model->Animation() != BOT_DEATH) {
    bot.Model->SetAnimation(BOT_DEATH);
    bot.LastFrame = 0;
    bot.DeathTime = 0;
    platform::Log("BOTS", bot.Name + " falls");
  }
  // The frame after the bot went dead: once per death.
  if (bot.DeadBefore != bot.Dead) {
    DropBotLoot(bot);
    bot.DeadBefore = bot.Dead;
  }
  bot.DeathTime += frameTime;
  const int frame = bot.Model ? bot.Model->player.currentFrame : 0;
  // The death animation wrapping round to its start ends the fall; a kind
  // whose animation never wraps falls for a while instead.
  if (!bot.Dead && (bot.LastFrame > frame || bot.DeathTime >= DeathLimit(bot))) {
    ShowBot(bot, false);
    if (bot.FarModel) bot.FarModel->SetVisible(false);
    bot.Dead = true;
    bot.Health = 0;
  }
  if (!bot.Dead) ShowBot(bot, true);
  bot.LastFrame = frame;
  SetCollision(bot, false);
}

void DropBotLoot(const T_Player_smd_Proxy& bot) {
  std::string dropped;
  for (const T_Bot_Loot& row : BotLoot) {
    platform::Randomize();
    glm::vec4 p(BotPosition(bot), 0.0f);
    p.x += Scatter();
    p.z += Scatter();
    if (row.Chance == 0 || platform::Random(row.Chance) == kLuckyDraw) {
      const int slot = AddScriptPoint(p, row.Action, row.Model, LOOT_RECHARGE, LOOT_RADIUS, LOOT_SIZE);
      dropped += " " + std::string(row.Action) + (slot > 0 ? "" : " (no free point)");
    }
  }
  char fell[32];
  std::snprintf(fell, sizeof fell, "%.2f", bot.DeathTime);
  platform::Log("BOTS", bot.Name + " is dead after falling " + fell + " s and drops" + dropped);
}

void BotRevive(T_GameEngine_01& engine, int botIndex) {
  if (botIndex < 0 || botIndex >= static_cast<int>(engine.Bots.size())) return;
  T_Player_smd_Proxy& bot = engine.Bots[static_cast<size_t>(botIndex)];
  PlayBotAnimation(bot, BOT_STAND);
  ShowBot(bot, true);
  bot.Health = 100;
  bot.Dead = false;
  // Else the next death would drop its loot twice.
  bot.DeadBefore = false;
  bot.DeathTime = 0;
  SetCollision(bot, true);
}
