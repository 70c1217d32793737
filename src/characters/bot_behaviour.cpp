// Bot behaviour: the per-frame pass over all bots, sight and shouts, walking,
// turning and firing, wounds, death with its loot, and revival. The hero's
// death is in hero_death.cpp.
#include "characters/bot_behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include <glm/geometric.hpp>

#include "characters/bot_body.h"
#include "characters/world.h"
#include "base/host.h"
#include "base/object_sounds.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/geom/walk_grid.h"
#include "platform/physics/bodies.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"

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
float WallAlongLook(const T_Game_World& world, const T_Player_smd_Proxy& bot) {
  if (world.LevelMeshes.empty() || !world.LevelMeshes[0].SceneMesh) return kNothingInTheWay;
  const glm::vec3 from = BotPosition(bot);
  const auto hit = world.LevelMeshes[0].SceneMesh->RayCast(from, BotLookVector(bot));
  return hit ? glm::distance(from, hit->point) : kNothingInTheWay;
}

// The sample path of a voice key, added to the library once; empty when the
// asset list lacks the key or its file is not a regular file.
std::string VoicePath(const T_Game_World& world, const std::string& folder, const std::string& key) {
  const std::string asset = FindAsset(world.Assets, key);
  if (asset.empty()) return {};
  const std::string path = folder + "\\" + asset;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(platform::ResolvePath(path), ec)) return {};
  platform::SoundLibrary* library = world.Storage.SoundLibrary;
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

float Flat(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The walk-grid place a body stands on: under its centre, else the nearest.
int PlaceOf(const platform::WalkGrid& grid, const glm::vec3& body) {
  const int k = grid.PlaceAt(body);
  if (k >= 0) return k;
  return grid.NearestPlace(body - glm::vec3(0, BOT_BODY_ABOVE_FLOOR, 0), [](int) { return true; });
}

// Where a bot that lost its way heads: where it last saw or heard the hero,
// else a place somewhere around it.
int WayGoal(const platform::WalkGrid& grid, const T_Player_smd_Proxy& bot, const glm::vec3& here) {
  if (bot.HeroKnown) return PlaceOf(grid, bot.HeroKnownAt);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const float x = static_cast<float>(platform::Random(2 * BOT_WANDER_REACH) - BOT_WANDER_REACH);
    const float z = static_cast<float>(platform::Random(2 * BOT_WANDER_REACH) - BOT_WANDER_REACH);
    for (float y : {0.0f, 300.0f, -300.0f}) {
      const int k = grid.PlaceAt(here + glm::vec3(x, y, z));
      if (k >= 0) return k;
    }
  }
  return grid.PlaceCount() > 0 ? platform::Random(grid.PlaceCount()) : -1;
}

// Whether another living, awake bot stands against this one's front.
bool Crowded(const T_Game_World& world, const T_Player_smd_Proxy& bot, const glm::vec3& here) {
  const glm::vec3 look = BotLookVector(bot);
  for (const T_Player_smd_Proxy& other : world.Bots) {
    if (&other == &bot || other.Health <= 0 || !other.Collider || !other.Collider->active) continue;
    const glm::vec3 there = BotPosition(other);
    if (Flat(here, there) > BOT_BODY_WIDTH + BOT_CROWD_GAP) continue;
    if (glm::dot(glm::vec3(there.x - here.x, 0, there.z - here.z), look) > 0) return true;
  }
  return false;
}

// A new second of walking is judged from here.
void RestartWalk(T_Player_smd_Proxy& bot, const glm::vec3& here) {
  bot.WalkTime = 0;
  bot.WalkFrom = here;
}

// Plans a way from here when this frame's planning is still free; false
// when it is not (the bot asks again next frame).
bool PlanWay(T_Game_World& world, T_Player_smd_Proxy& bot, const glm::vec3& here, bool& planned) {
  const platform::WalkGrid* grid = world.Walk.get();
  if (!grid || grid->PlaceCount() == 0 || planned) return false;
  planned = true;
  RestartWalk(bot, here);
  bot.WayWanted = false;
  const int from = PlaceOf(*grid, here);
  const int to = WayGoal(*grid, bot, here);
  bot.HeroKnown = false;  // that sighting is used: the next way wanders
  bot.WayLength = grid->RouteTowards(from, to, bot.Way, BOT_WAY_SEARCH);
  bot.WayAt = 0;
  bot.WayTime = 0;
  return true;
}

// Judges a second of walking; a bot that got nowhere plans a way. At most
// one way is planned a frame (the search is the costly part); the others
// wait for the next frame.
void JudgeWalk(T_Game_World& world, T_Player_smd_Proxy& bot, float dt, bool& planned) {
  const glm::vec3 here = BotPosition(bot);
  if (!bot.Walked) {
    RestartWalk(bot, here);
    return;
  }
  bot.Walked = false;
  if (bot.WayWanted && PlanWay(world, bot, here, planned)) return;
  bot.WalkTime += dt;
  if (bot.WalkTime < BOT_STUCK_SECONDS) return;
  if (Flat(here, bot.WalkFrom) >= BOT_BODY_WIDTH) {
    RestartWalk(bot, here);
    bot.Stuck = 0;
    return;
  }
  // Held up by other bots rather than by the level, a way round would lead
  // into the same crowd: one that sees the hero stands and fires a while,
  // one that does not turns away and waits a moment before it walks off.
  if (Crowded(world, bot, here)) {
    if (bot.Sees) {
      bot.HoldTime = BOT_HOLD_SECONDS;
    } else {
      bot.WayLength = 0;
      bot.WayWanted = false;
      // Each its own wait, so that two bots that hold each other up do not
      // set off together again.
      bot.HoldTime = BOT_CROWD_WAIT * static_cast<float>(50 + platform::Random(100)) / 100.0f;
      bot.AwayTime = BOT_AWAY_SECONDS;  // counted down once it walks again
      const float side = platform::Random(2) == 0 ? 1.0f : -1.0f;
      BotTurn(bot, side * static_cast<float>(90 + platform::Random(90)));
      PlayBotAnimation(bot, BOT_STAND);
    }
    RestartWalk(bot, here);
    return;
  }
  // Stuck again right after a way: that goal is given up for another.
  if (bot.Stuck > 0) bot.HeroKnown = false;
  if (PlanWay(world, bot, here, planned)) ++bot.Stuck;
}

// Heads the body along its way while it has one; false when it has none
// (or the way is done or has lasted long enough).
bool SteerOnWay(const T_Game_World& world, T_Player_smd_Proxy& bot, float dt) {
  const platform::WalkGrid* grid = world.Walk.get();
  if (bot.WayLength == 0 || !grid) return false;
  bot.WayTime += dt;
  const glm::vec3 here = BotPosition(bot);
  const float reached = grid->Cell() * 0.8f;
  auto at = [&](int k) { return grid->PlacePoint(bot.Way[static_cast<size_t>(k)]); };
  // It heads a little ahead along the way, so that it does not zigzag over
  // the grid's steps (straight at the next place after getting stuck: the
  // short cut may be what caught it on a corner). Cutting a corner so, it
  // can pass the place it heads for before the ones it skipped: those count
  // as passed, or it would circle round its aim for ever.
  const int ahead = bot.Stuck > 1 ? 0 : 2;
  for (int k = std::min(bot.WayAt + ahead, bot.WayLength - 1); k > bot.WayAt; --k)
    if (Flat(here, at(k)) < reached) {
      bot.WayAt = k;
      break;
    }
  while (bot.WayAt < bot.WayLength && Flat(here, at(bot.WayAt)) < reached) ++bot.WayAt;
  if (bot.WayAt >= bot.WayLength || bot.WayTime > BOT_WAY_SECONDS) {
    bot.WayLength = 0;
    return false;
  }
  const int aim = std::min(bot.WayAt + ahead, bot.WayLength - 1);
  TurnBotBodyTo(bot, at(aim));
  FaceBotModel(bot);
  return true;
}

// A bot that fell through the level (beyond its lowest floor) is taken out
// of play: dead, without loot.
void TakeOutIfFallen(const T_Game_World& world, T_Player_smd_Proxy& bot) {
  const platform::WalkGrid* grid = world.Walk.get();
  if (!grid || grid->PlaceCount() == 0 || bot.Health <= 0 || !bot.Body) return;
  const glm::vec3 at = BotPosition(bot);
  if (at.y >= grid->LowestFloor() - BOT_FALLEN_BELOW) return;
  char where[64];
  std::snprintf(where, sizeof where, "%.0f, %.0f, %.0f", at.x, at.y, at.z);
  platform::Log("BOTS", bot.Name + " fell out of the level at " + where + " and is taken out");
  PlayBotAnimation(bot, BOT_DEATH);
  ShowBot(bot, false);
  if (bot.FarModel) bot.FarModel->SetVisible(false);
  bot.Health = 0;
  bot.Dead = true;
  bot.DeadBefore = true;
  bot.WayLength = 0;
  SetCollision(bot, false);
  if (bot.Collider) bot.Collider->SetVelocity(glm::vec3(0.0f));
}

}  // namespace

void PrepareBotVoices(T_Game_World& world) {
  if (BotVoices.Ready) return;
  BotVoices.Ready = true;
  const std::string folder = platform::CurrentFolder().string();
  for (size_t i = 0; i < BotVoices.Shouts.size(); ++i)
    BotVoices.Shouts[i] = VoicePath(world, folder, "BotS" + std::to_string(i + 1));
  for (size_t i = 0; i < BotVoices.Answers.size(); ++i)
    BotVoices.Answers[i] = VoicePath(world, folder, "БорвикS" + std::to_string(i + 1));
  for (T_Player_smd_Proxy& bot : world.Bots) PrepareBotShouts(bot);
}

void PrepareBotShouts(T_Player_smd_Proxy& bot) {
  if (!BotVoices.Ready) return;
  for (const std::string& shout : BotVoices.Shouts)
    if (!shout.empty()) PrepareObjectSound(bot.Body, shout);
}

void BotsStep(T_Game_World& world, float dt) {
  // Without a hero (a start into the main menu) nobody fights or walks.
  const bool hero = world.Hero.Body != nullptr;
  bool planned = false;
  for (int i = 0; i < static_cast<int>(world.Bots.size()); ++i) {
    T_Player_smd_Proxy& bot = world.Bots[static_cast<size_t>(i)];
    AttachBotWeapon(bot);
    PlaceBotModels(bot);
    TakeOutIfFallen(world, bot);
    if (bot.Health <= 0) {
      BotDie(bot, world.FrameTime);
    } else if (!hero) {
      // standing by
    } else if (bot.Health > BOT_WOUNDED) {
      BotThink(world, i, dt);
    } else {
      BotWalk(bot);
      if (!SteerOnWay(world, bot, dt)) BotTurn(bot, BOT_WOUNDED_TURN * dt);
    }
    if (bot.Health > 0) JudgeWalk(world, bot, dt, planned);
    if (bot.HoldTime > 0) bot.HoldTime -= dt;
    if (bot.Health > 0 && bot.Health < 100) bot.Health += BOT_HEALING * dt;
  }
}

void BotThink(T_Game_World& world, int botIndex, float dt) {
  if (botIndex < 0 || botIndex >= static_cast<int>(world.Bots.size())) return;
  T_Player_smd_Proxy& bot = world.Bots[static_cast<size_t>(botIndex)];
  const T_Player_smd& hero = world.Hero;
  if (!bot.Body || !hero.Body) return;

  bot.Sees = false;
  if (TimerTick(bot.SightTimer, dt, BOT_SIGHT_PERIOD) == 0) bot.WallDistance = WallAlongLook(world, bot);
  const glm::vec3 here = BotPosition(bot);
  const glm::vec3 there = glm::vec3(HeroPosition(hero));
  bot.HeroDistance = glm::distance(here, there);
  const float off = glm::length(Unit(BotLookVector(bot)) - Unit(there - here));
  PrepareBotVoices(world);

  // In range and in front: then a ray from its eyes to the hero tells
  // whether a wall stands between them.
  if (bot.HeroDistance <= BOT_SIGHT_RANGE && off <= BOT_SIGHT_CONE &&
      !LevelBlocks(world.LevelMeshes, bot.HeadPoint ? bot.HeadPoint->AbsolutePosition() : here, there)) {
    bot.Sees = true;
    bot.HeroKnown = true;
    bot.HeroKnownAt = there;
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
      if (!answer.empty()) PlayHeroSound(world.Hero, answer);
    }
  }
  bot.SawBefore = bot.Sees;

  // Far bots (collision off) only look; they neither move nor fire.
  if (!bot.Collider || !bot.Collider->active) return;
  if (bot.Sees) {
    FaceBotModel(bot);
    bot.TurnHold = BOT_TURN_HOLD;
    // Not reseeded from the clock here: every bot in sight would reseed the
    // shared generator on every frame, which costs more than all the rest of
    // its thinking, for a draw that is as random without it.
    bot.TurnRate = platform::Random(3) == 2 ? 1.0f : -1.0f;
    TurnBotTo(bot, *hero.Body);
    if (bot.HeroDistance > BOT_STAND_RANGE && !(bot.HoldTime > 0)) {
      SteerOnWay(world, bot, dt);
      BotWalkFire(bot, hero, world.FrameTime);
    } else {
      bot.WayLength = 0;
      BotStandFire(bot, hero, world.FrameTime);
    }
  } else if (bot.HoldTime > 0) {
    // Held up by a crowd it cannot see past: it waits, turned away, for the
    // others to move on, rather than walking on the spot.
    PlayBotAnimation(bot, BOT_STAND);
  } else {
    if (bot.TurnHold > 0) bot.TurnHold -= dt;
    BotWalk(bot);
    if (TimerTick(bot.TurnTimer, dt, BOT_TURN_PERIOD) == 0) {
      const float s = platform::Random(3) == 2 ? 1.0f : -1.0f;
      bot.TurnRate = s * 8.0f / static_cast<float>(platform::RandomRange(2, 5));
    }
    const bool onWay = SteerOnWay(world, bot, dt);
    if (!onWay && !(bot.TurnHold > 0)) BotTurn(bot, bot.TurnRate * BOT_TURN_UNIT * dt);
    FaceBotModel(bot);
    if (bot.AwayTime > 0) {
      bot.AwayTime -= dt;
    } else if (!onWay && bot.HeroDistance < BOT_HEAR_RANGE && hero.ShotNoise > 0) {
      bot.HeroKnown = true;  // a way, if it needs one, leads there
      bot.HeroKnownAt = there;
      // Straight at the shots would be into the wall between: round it.
      if (TimerTick(bot.NoiseTimer, dt, BOT_NOISE_PERIOD) == 0)
        bot.NoiseBehindWall = LevelBlocks(world.LevelMeshes, here, there);
      if (bot.NoiseBehindWall) {
        bot.WayWanted = true;
      } else {
        FaceBotModel(bot);
        bot.TurnHold = BOT_TURN_HOLD;
        TurnBotTo(bot, *hero.Body);
      }
    } else {
      bot.NoiseTimer.Remaining = TIMER_DUE;  // the first shot it hears again is looked at at once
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
      const int slot = GameHost.DropScriptPoint(p, row.Action, row.Model, LOOT_RECHARGE, LOOT_RADIUS, LOOT_SIZE);
      dropped += " " + std::string(row.Action) + (slot > 0 ? "" : " (no free point)");
    }
  }
  char fell[32];
  std::snprintf(fell, sizeof fell, "%.2f", bot.DeathTime);
  platform::Log("BOTS", bot.Name + " is dead after falling " + fell + " s and drops" + dropped);
}

glm::vec4 BotStandingPlace(const T_Game_World& world, const glm::vec4& wanted) {
  const platform::WalkGrid* grid = world.Walk.get();
  if (!grid || grid->PlaceCount() == 0) return wanted;
  const glm::vec3 spot(wanted);
  auto free = [&](int k) {
    const glm::vec3 body = grid->PlacePoint(k) + glm::vec3(0, BOT_BODY_ABOVE_FLOOR, 0);
    for (const T_Player_smd_Proxy& other : world.Bots)
      if (other.Health > 0 && other.Body && glm::distance(other.Body->AbsolutePosition(), body) < BOT_BODY_WIDTH)
        return false;
    return true;
  };
  // The spot is a body's centre (or near it); places are floors. A place a
  // body's width from walls is best, one away from them next, any last.
  const glm::vec3 floor = spot - glm::vec3(0, BOT_BODY_ABOVE_FLOOR, 0);
  int k = grid->NearestPlace(floor, [&](int p) { return grid->Roomy(p) && free(p); });
  if (k < 0) k = grid->NearestPlace(floor, [&](int p) { return grid->Open(p) && free(p); });
  if (k < 0) k = grid->NearestPlace(floor, [](int) { return true; });
  // A little above, so that the body settles onto the floor.
  return glm::vec4(grid->PlacePoint(k) + glm::vec3(0, BOT_BODY_ABOVE_FLOOR + 5, 0), wanted.w);
}

void BotRevive(T_Game_World& world, int botIndex) {
  if (botIndex < 0 || botIndex >= static_cast<int>(world.Bots.size())) return;
  T_Player_smd_Proxy& bot = world.Bots[static_cast<size_t>(botIndex)];
  PlayBotAnimation(bot, BOT_STAND);
  ShowBot(bot, true);
  // One that fell out of the level comes back on the nearest floor.
  if (world.Walk && bot.Body && world.Walk->PlaceAt(BotPosition(bot)) < 0) {
    const glm::vec4 at = BotStandingPlace(world, glm::vec4(BotPosition(bot), 0.0f));
    bot.Body->SetAbsolutePosition(glm::vec3(at));
    if (bot.Collider) bot.Collider->SetVelocity(glm::vec3(0.0f));
  }
  bot.WayLength = 0;
  bot.Health = 100;
  bot.Dead = false;
  // Else the next death would drop its loot twice.
  bot.DeadBefore = false;
  bot.DeathTime = 0;
  SetCollision(bot, true);
}
