// Bot behaviour: sight, shouts and voices, alert by the hero's shots, firing
// while walking or standing, wounds, death and loot (also after a revival),
// a death animation that never runs out, no hero, the level script's bot
// points, and the hero's way back from the game-over page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "bot_fixture.h"
#include "platform/core/random.h"
#include "platform/scene/actor.h"

namespace {

using BotBehaviour = BotWorld;

glm::vec3 Flat(const glm::vec3& v) { return glm::normalize(glm::vec3(v.x, 0, v.z)); }

// How often emitters under a node were started with one of the samples.
int Playing(const platform::Node& node, const std::vector<std::string>& samples) {
  int n = 0;
  for (size_t i = 0; i < node.ChildCount(); ++i)
    if (const auto* e = dynamic_cast<const platform::SoundEmitter*>(&node.Child(i)))
      for (const auto& s : samples) n += !s.empty() && e->sample == s ? static_cast<int>(e->playCount) : 0;
  return n;
}

void AddAsset(T_GAME_PATCH& list, const std::string& name, const std::string& path) {
  if (list.Names.empty()) {
    list.Kinds.push_back(TP_SOUNDS);
    list.Names.emplace_back();
    list.Paths.emplace_back();
  }
  list.Kinds.push_back(TP_SOUNDS);
  list.Names.push_back(name);
  list.Paths.push_back(path);
  list.Count = static_cast<int>(list.Names.size());
}

// Each case spawns a fresh bot at the origin, so its sight state never carries over from an
// earlier case. The cases narrow down the limits. A hero 2400 away is seen and one 2600 away is
// not. A hero 50 degrees off the look is seen and one 60 degrees off is not. A wall only hides him
// when it lies between them, and with no level there is nothing to hide him.
TEST_F(BotBehaviour, Sight) {
  // The bot stands at the origin looking along -X.
  struct Case {
    const char* what;
    glm::vec3 hero;
    bool level;   // the level has a wall across X at wallX
    float wallX;
    bool sees;
  };
  // Each aside case puts the hero 1000 away, turned from -X toward +Z. For 60 degrees that is x =
  // -1000·cos60 = -500 and z = 1000·sin60 ≈ 866.
  const float off60 = 1000 * std::sin(glm::radians(60.0f)), on60 = -1000 * std::cos(glm::radians(60.0f));
  const float off50 = 1000 * std::sin(glm::radians(50.0f)), on50 = -1000 * std::cos(glm::radians(50.0f));
  const Case cases[] = {
      {"in front", {-1000, 0, 0}, true, -3000, true},
      {"in front at 2400, wall at 3000", {-2400, 0, 0}, true, -3000, true},
      {"behind", {1000, 0, 0}, true, -3000, false},
      {"beyond range", {-2600, 0, 0}, true, -3000, false},
      {"behind a wall", {-1000, 0, 0}, true, -500, false},
      {"in the open, nothing behind", {-1000, 0, 0}, true, 3000, true},
      {"no level at all", {-1000, 0, 0}, false, 0, true},
      {"60 degrees aside", {on60, 0, off60}, false, 0, false},
      {"50 degrees aside", {on50, 0, off50}, false, 0, true},
  };
  MakeHero({0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is cleared so that only this case's wall counts; walls from earlier cases stay in
    // the scene but are no longer level meshes.
    Engine.LevelMeshes.clear();
    if (c.level) WallAtX(c.wallX);
    const int i = Spawn(2, {0, 0, 0});
    PutHero(c.hero);
    // Without a due ray the sight timer may not fire on this single think, and the wall cases
    // would pass or fail by chance.
    RayDue(Bot(i));
    BotThink(Engine, i, kDt);
    EXPECT_EQ(Bot(i).Sees, c.sees);
    // The distance is checked even where the bot does not see, so HeroDistance is filled in
    // whether or not the hero is in sight.
    EXPECT_NEAR(Bot(i).HeroDistance, glm::length(c.hero), 1e-2f);
  }
}

// Each voice file holds only the text RIFF; the files only have to exist and be listed for the bot
// to take them as voices.
TEST_F(BotBehaviour, ANewSightingShoutsAfterASecondThenEveryThirty) {
  platform::fs::create_directories(game.Under("Sounds\\Voices"));
  for (int k = 1; k <= 4; ++k) {
    WriteText(game.Under("Sounds\\Voices\\bot" + std::to_string(k) + ".wav"), "RIFF");
    // AddAsset leaves asset 0 blank, so the listed voices start at asset 1.
    AddAsset(Engine.Assets, "BotS" + std::to_string(k), "Sounds\\Voices\\bot" + std::to_string(k) + ".wav");
  }
  for (int k = 1; k <= 5; ++k) {
    WriteText(game.Under("Sounds\\Voices\\hero" + std::to_string(k) + ".wav"), "RIFF");
    AddAsset(Engine.Assets, "БорвикS" + std::to_string(k), "Sounds\\Voices\\hero" + std::to_string(k) + ".wav");
  }
  MakeHero({-1000, 0, 0});
  const int i = Spawn(2, {0, 0, 0});
  RayDue(Bot(i));
  const std::vector<std::string> shouts(BotVoices.Shouts.begin(), BotVoices.Shouts.end());
  // The lambda steps the bot in kDt slices up to the given time and returns the total play count
  // of the shout samples, not the number of new shouts. At kDt 0.02, reaching 0.9 s takes 45
  // steps; the 1e-4 margin stops float drift from adding an extra step.
  auto shoutsBy = [&](float seconds, float& t) {
    for (; t < seconds - 1e-4f; t += kDt) BotThink(Engine, i, kDt);
    const std::vector<std::string> s(BotVoices.Shouts.begin(), BotVoices.Shouts.end());
    return Playing(*Bot(i).Body, s);
  };
  float t = 0;
  EXPECT_EQ(shoutsBy(0.9f, t), 0);
  // Sight is already set well before one second has passed, so the one-second delay counts from
  // the sighting, not from the spawn.
  ASSERT_TRUE(Bot(i).Sees);
  EXPECT_EQ(shoutsBy(1.1f, t), 1);
  // By the first shout all four shout slots hold file paths, since all four files were listed.
  for (const auto& s : BotVoices.Shouts) EXPECT_FALSE(s.empty());
  // The hero answers, not positioned.
  bool answered = false;
  // The answer is looked for among the emitters under the hero's body; it only counts if it is one
  // of the answer samples and not positioned.
  for (size_t c = 0; c < Engine.Hero.Body->ChildCount(); ++c)
    if (const auto* e = dynamic_cast<const platform::SoundEmitter*>(&Engine.Hero.Body->Child(c)))
      for (const auto& a : BotVoices.Answers) answered |= e->sample == a && e->notPositioned;
  EXPECT_TRUE(answered);
  // No new shout between 1.1 s and 30.9 s, and a second one by 31.2 s, so the repeat comes about
  // thirty seconds after the first shout.
  EXPECT_EQ(shoutsBy(30.9f, t), 1);
  EXPECT_EQ(shoutsBy(31.2f, t), 2);
  // One step without sight makes the next sighting new again.
  PutHero({1000, 0, 0});
  BotThink(Engine, i, kDt);
  EXPECT_FALSE(Bot(i).SawBefore);
}

// Only BotS1, BotS3 and BotS4 are listed, and only b3.wav exists as a file. The slots then show
// how each failing entry is treated.
TEST_F(BotBehaviour, VoicesAreRegularFilesOfTheAssetList) {
  platform::fs::create_directories(game.Under("Sounds\\Voices"));
  WriteText(game.Under("Sounds\\Voices\\b3.wav"), "RIFF");
  AddAsset(Engine.Assets, "BotS1", "Sounds\\Voices");  // a folder
  AddAsset(Engine.Assets, "BotS3", "Sounds\\Voices\\b3.wav");
  AddAsset(Engine.Assets, "BotS4", "Sounds\\Voices\\gone.wav");
  // The library count is read before preparing, so the check below counts only the sounds that
  // were added.
  const size_t before = sounds.Count();
  PrepareBotVoices(Engine);
  EXPECT_EQ(BotVoices.Shouts[0], "") << "a folder is no voice";
  EXPECT_EQ(BotVoices.Shouts[1], "") << "not listed";
  // A resolved voice is the game root joined by a backslash to the path from the asset list.
  EXPECT_EQ(BotVoices.Shouts[2], game.Root().string() + "\\Sounds\\Voices\\b3.wav");
  EXPECT_EQ(BotVoices.Shouts[3], "") << "no such file";
  for (const auto& a : BotVoices.Answers) EXPECT_EQ(a, "");
  // Only the one valid voice reaches the sound library; the empty slots add nothing.
  EXPECT_EQ(sounds.Count(), before + 1);
  // Clearing Ready makes the second call do the whole preparation again. The unchanged count shows
  // that an already loaded sound is not added a second time.
  BotVoices.Ready = false;
  PrepareBotVoices(Engine);
  EXPECT_EQ(sounds.Count(), before + 1) << "added once";
}

// The bot looks along -X and the hero stands behind it on +X. Noise 2 at 1400 turns it, while 1600
// is too far. A noise of 0 or below has no effect at all.
TEST_F(BotBehaviour, TheHerosLoudShotsTurnAWanderingBotToHim) {
  struct Case {
    float distance;  // the hero behind the bot
    double noise;
    bool turns;
  };
  const Case cases[] = {{1400, 2.0, true}, {1400, 0.0, false}, {1600, 2.0, false}, {1400, -0.1, false}};
  MakeHero({0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " noise " + std::to_string(c.noise));
    const int i = Spawn(2, {0, 0, 0});
    PutHero({c.distance, 0, 0});
    Engine.Hero.ShotNoise = c.noise;
    BotThink(Engine, i, kDt);
    // The hero stays out of sight, so any turn comes from hearing alone, within the same single
    // think.
    EXPECT_FALSE(Bot(i).Sees);
    const float toward = glm::dot(Flat(BotLookVector(Bot(i))), glm::vec3(1, 0, 0));
    if (c.turns) {
      EXPECT_GT(toward, 0.99f);
      // A bot that turns to the noise also gets a turn hold of five.
      EXPECT_EQ(Bot(i).TurnHold, 5.0);
    } else {
      EXPECT_LT(toward, -0.99f);
    }
  }
}

// Standing still only starts at a distance of 800 or less, so 801 walks and 800 fires standing.
TEST_F(BotBehaviour, FarBotsWalkWhileFiringNearOnesStand) {
  struct Case {
    float distance;
    const char* animation;
    int shotsMin, shotsMax;  // in two seconds
  };
  // 0.4 s between shots while walking, 0.56 s standing, whole frames each.
  const Case cases[] = {{801, BOT_WALK, 4, 5}, {800, BOT_FIRE, 3, 3}};
  MakeHero({0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // All bullet slots are emptied so that shots from the previous case are not counted in this
    // one.
    for (auto& slot : BulletPool.Bullets) slot.Life = 0;
    const int i = Spawn(2, {0, 0, 0});
    PutHero({-c.distance, 0, 0});
    Engine.Hero.Weapons[WEAPON_PISTOL].FireInterval = 0.4f;
    RayDue(Bot(i));
    // 100 frames of 0.02 s make the two seconds that the shot counts refer to.
    for (int f = 0; f < 100; ++f) BotThink(Engine, i, kDt);
    EXPECT_TRUE(Bot(i).Sees);
    EXPECT_EQ(Bot(i).Model->Animation(), c.animation);
    EXPECT_GE(BotShotsInFlight(), c.shotsMin);
    EXPECT_LE(BotShotsInFlight(), c.shotsMax);
    // The collision step consumes the acceleration: a walking bot gains speed.
    manager.Step(kDt);
    EXPECT_EQ(glm::length(Bot(i).Collider->Velocity()) > 0, c.animation == std::string(BOT_WALK));
    // The bot itself stays in the bot list, so its collider is switched off to stop it pushing the
    // next case's bot, which spawns at the same spot.
    Bot(i).Collider->active = false;  // out of the next case's way
  }
}

// Fifty steps of 0.02 s make one second. Health 10 and 15 turn the bot about 22 degrees in that
// second, while 20.5 does not turn it. Below 100 it heals one point per second (10 to 11, 20.5 to
// 21.5). At 100 and at 150 health stays the same, so healing stops at 100 and a higher health is
// kept.
TEST_F(BotBehaviour, WoundedBotsWalkInCirclesAndHeal) {
  struct Case {
    float health;
    float turned;  // degrees in one second
    float after;   // health after one second
  };
  const Case cases[] = {{10, 22, 11}, {15, 22, 16}, {20.5f, 0, 21.5f}, {100, 0, 100}, {150, 0, 150}};
  MakeHero({0, 0, 5000});  // far and out of sight
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    const int i = Spawn(2, {0, 0, 0});
    Bot(i).Health = c.health;
    const glm::vec3 before = Bot(i).Body->Direction();
    for (int f = 0; f < 50; ++f) BotsStep(Engine, kDt);
    // The dot product of two unit vectors can come out just above 1 through rounding, and acos
    // would then give NaN; the clamp to 1 keeps a zero turn finite.
    const float turned = glm::degrees(std::acos(std::min(1.0f, glm::dot(before, Bot(i).Body->Direction()))));
    EXPECT_NEAR(turned, c.turned, 0.5f);
    EXPECT_NEAR(Bot(i).Health, c.after, 1e-3f);
    Bot(i).Collider->active = false;
  }
}

TEST_F(BotBehaviour, DamageKillsByKindAndTheLootDropsOnce) {
  MakeHero({0, 0, 5000});
  for (int k = 0; k < KIND_COUNT; ++k) {
    SCOPED_TRACE("kind index " + std::to_string(k));
    // Emptying the point table lets each kind's loot be counted from zero and puts it in slot 1.
    ForgetScriptPoints();
    // The kinds stand 300 apart so that their bodies and loot do not overlap.
    const int i = Spawn(k, {static_cast<float>(300 * k), 0, 0});
    const float health = static_cast<float>(KindTable[k].Health);
    ASSERT_EQ(Bot(i).Health, health);
    // Subtracting health - 1 leaves exactly 1 point, for example 1200 - 1199 for a kind with 1200.
    Bot(i).Health -= health - 1;  // one short of death
    Frame();
    EXPECT_GT(Bot(i).Health, 0);
    EXPECT_NE(Bot(i).Model->Animation(), BOT_DEATH);
    // 1 - 1.5 leaves -0.5, so the bot dies on the next frame. The death is only marked as final
    // once the animation has run.
    Bot(i).Health -= 1.5f;
    Frame();
    EXPECT_EQ(Bot(i).Model->Animation(), BOT_DEATH);
    EXPECT_TRUE(Bot(i).Model->Visible()) << "it falls where it stood";
    EXPECT_FALSE(Bot(i).Collider->active);
    EXPECT_FALSE(Bot(i).Dead);
    int frames = 1;
    while (!Bot(i).Dead && frames < 200) {
      Frame();
      ++frames;
    }
    ASSERT_TRUE(Bot(i).Dead);
    // Three frames of 50 ms, then it wraps round: dead within a few frames.
    EXPECT_LE(frames, 12);
    // Health that went to -0.5 is set to exactly 0 once the bot is dead.
    EXPECT_EQ(Bot(i).Health, 0);
    EXPECT_FALSE(Bot(i).Model->Visible());
    EXPECT_FALSE(Bot(i).FarModel->Visible());
    EXPECT_FALSE(Bot(i).WeaponModel->Visible());
    EXPECT_EQ(PointsWith("БАКСЫ>1>"), 0) << "the loot comes on the next frame";
    for (int f = 0; f < 100; ++f) Frame();
    EXPECT_EQ(PointsWith("БАКСЫ>1>"), 1);
    // The table was emptied for this kind, so its loot is the first point, at slot 1.
    const T_Script_point& cash = ScriptPoints[1];
    EXPECT_EQ(cash.Model, "models\\Инвентарь\\баксы\\баксы.3DS");
    EXPECT_EQ(cash.Recharge, 99999);
    EXPECT_EQ(cash.Radius, 200);
    EXPECT_EQ(cash.Size, 6);
    EXPECT_TRUE(cash.Dropped) << "a save of the level leaves it out";
    // The loot lands within 98 of the bot on X and Z, and at exactly the bot's height.
    EXPECT_LE(std::abs(cash.Position.x - BotPosition(Bot(i)).x), 98.0f);
    EXPECT_LE(std::abs(cash.Position.z - BotPosition(Bot(i)).z), 98.0f);
    EXPECT_EQ(cash.Position.y, BotPosition(Bot(i)).y);
    EXPECT_LE(PointCount, 3);
  }
}

TEST_F(BotBehaviour, ARevivedBotKilledAgainDropsItsLootOnceMore) {
  MakeHero({0, 0, 5000});
  const int i = Spawn(2, {0, 0, 0});
  auto killAndWait = [&] {
    // 60 frames make 1.2 s, enough for the death animation to finish and the loot to drop a frame
    // later.
    Bot(i).Health = -10;  // a blast may leave it below 0
    for (int f = 0; f < 60; ++f) Frame();
  };
  killAndWait();
  ASSERT_TRUE(Bot(i).Dead);
  EXPECT_EQ(PointsWith("БАКСЫ>1>"), 1);
  // Reviving resets the health to 100, shows the model, turns the collider back on and plays the
  // stand animation.
  BotRevive(Engine, i);
  EXPECT_FALSE(Bot(i).Dead);
  EXPECT_EQ(Bot(i).Health, 100);
  EXPECT_TRUE(Bot(i).Model->Visible());
  EXPECT_TRUE(Bot(i).Collider->active);
  EXPECT_EQ(Bot(i).Model->Animation(), BOT_STAND);
  Frame();
  EXPECT_EQ(PointsWith("БАКСЫ>1>"), 1) << "reviving drops nothing";
  killAndWait();
  // The second death adds a second loot point next to the first, so the drop is tied to each
  // death, not to each bot.
  EXPECT_EQ(PointsWith("БАКСЫ>1>"), 2);
}

// A kind whose death animation did not load.
class BotWithoutDeath : public BotWorld {
 protected:
  // SetUp calls PrepareFiles before the catalogue is read, so kind index 2 loads without its death
  // animation.
  void PrepareFiles() override { platform::fs::remove(game.Under(KindTable[2].Folder) / "Death01.smd"); }
};

TEST_F(BotWithoutDeath, StillDiesAndDropsItsLoot) {
  // The catalogue error is reported, but loading went on: the entry and its actor still exist for
  // the spawn below.
  ASSERT_FALSE(catalogueError.empty()) << "the catalogue reports the missing file";
  ASSERT_LT(Engine.Storage.Entries[2].Actor->FindAnimation(BOT_DEATH), 0);
  MakeHero({0, 0, 5000});
  const int i = Spawn(2, {0, 0, 0});
  // A health of exactly 0 already counts as a death.
  Bot(i).Health = 0;
  int frames = 0;
  while (!Bot(i).Dead && frames < 500) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(Bot(i).Dead);
  // Without a death animation, the bot is marked dead once a fixed fallback time has passed; 0.25
  // s covers frame rounding.
  EXPECT_LE(frames * kDt, BOT_DEATH_FALLBACK + 0.25f);
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(PointsWith("БАКСЫ>1>"), 1);
}

TEST_F(BotBehaviour, WithoutAHeroBotsNeitherMoveNorFire) {
  // No hero was made, so the bots have no body to look at, hear or shoot at.
  const int seeing = Spawn(2, {0, 0, 0});
  const int wounded = Spawn(3, {0, 0, 2000});
  // At health 10 this bot would walk in circles if a hero existed, as the wounded test shows; here
  // it must not turn.
  Bot(wounded).Health = 10;
  const glm::vec3 at = BotPosition(Bot(seeing)), direction = Bot(wounded).Body->Direction();
  for (int f = 0; f < 100; ++f) Frame();
  EXPECT_EQ(BotPosition(Bot(seeing)), at);
  EXPECT_EQ(Bot(wounded).Body->Direction(), direction);
  EXPECT_EQ(BotShotsInFlight(), 0);
  // With the hero made, the same bots go on.
  MakeHero({-1000, 0, 0});
  // The hero stands 1000 along -X, in front of the bot at the origin, and the ray is made due so
  // that it sees him at once.
  RayDue(Bot(seeing));
  for (int f = 0; f < 100; ++f) Frame();
  EXPECT_GT(BotShotsInFlight(), 0);
}

TEST_F(BotBehaviour, TheLevelsBotPointsSpawnTheirBotsOnce) {
  struct Point {
    int slot;
    const char* action;
    bool sphere;
    glm::vec3 at;
  };
  // Only slots 1, 7 and 40 name a kind index from 0 to 10 and have a sphere. Text, 11 and -1 are
  // rejected, slot 5 has no sphere and slot 6 holds another action.
  const Point points[] = {
      {1, "БОТ>3>", true, {100, 40, 0}},  {2, "БОТ>x>", true, {0, 0, 0}},   {3, "БОТ>11>", true, {0, 0, 0}},
      {4, "БОТ>-1>", true, {0, 0, 0}},    {5, "БОТ>2>", false, {0, 0, 0}},  {6, "БАКСЫ>1>", true, {0, 0, 0}},
      {7, "БОТ>0>", true, {-50, 40, 9}},  {40, "БОТ>10>", true, {7, 8, 9}},  // above PointCount, left over
  };
  for (const Point& p : points) {
    T_Script_point& s = ScriptPoints[static_cast<size_t>(p.slot)];
    s.Action = p.action;
    s.Position = glm::vec4(p.at, 0);
    s.Sphere = p.sphere ? &root.AddChild<platform::Sphere>("sphere") : nullptr;
  }
  // Slot 40 lies above PointCount and still spawns its bot, so the scan goes beyond the points in
  // use.
  PointCount = 7;
  SpawnScriptBots(Engine);
  ASSERT_EQ(Engine.BotCount, 3);
  // Bots spawn in slot order; the Kind field is the index from the action plus one (3 gives 4, 0
  // gives 1, 10 gives 11).
  EXPECT_EQ(Bot(0).Kind, 4);
  EXPECT_EQ(BotPosition(Bot(0)), glm::vec3(100, 40, 0));
  EXPECT_EQ(Bot(1).Kind, 1);
  EXPECT_EQ(Bot(2).Kind, 11);
  EXPECT_EQ(BotPosition(Bot(2)), glm::vec3(7, 8, 9));
  // The touched slots are emptied so the spheres of this test's scene are not left in the global
  // table.
  for (const Point& p : points) ScriptPoints[static_cast<size_t>(p.slot)] = T_Script_point{};
}

TEST_F(BotBehaviour, AfterTheGameOverTheHeroStartsAgainWithFullHealthAndHisWeapons) {
  MakeHero({0, 0, 0});
  T_Player_smd& hero = Engine.Hero;
  hero.Health = -7;
  hero.DeathTime = 1.6f;
  hero.CurrentWeapon = WEAPON_RIFLE;
  hero.Weapons[WEAPON_PISTOL].Ammo = 0;
  hero.Weapons[WEAPON_RIFLE].Ammo = 3;
  const int i = Spawn(2, {-1000, 0, 0});
  // A bot shot aimed at the hero is in flight before the restart.
  BotFire(Bot(i), hero);
  ASSERT_EQ(BotShotsInFlight(), 1);
  // Then the hero's own shot, owned by Player1, takes the current bullet slot, which is checked
  // after the restart.
  SpawnSpriteShot(BulletPool, &link, "3q.jpg", 300, "Player1");
  AimShot(BulletPool, {0, 0, 0}, {1, 0, 0}, 1000);
  ArmShot(BulletPool, SHOT_BULLET, 10, 1.0f);
  // A hero with negative health gets 100 health, a zero death time, the pistol, 20 pistol rounds
  // and 50 rifle rounds.
  RestartHero(Engine);
  EXPECT_EQ(hero.Health, 100);
  EXPECT_EQ(hero.DeathTime, 0);
  EXPECT_EQ(hero.CurrentWeapon, WEAPON_PISTOL);
  EXPECT_EQ(hero.Weapons[WEAPON_PISTOL].Ammo, 20);
  EXPECT_EQ(hero.Weapons[WEAPON_RIFLE].Ammo, 50);
  EXPECT_EQ(BotShotsInFlight(), 0) << "the bots' shots on their way to him are gone";
  EXPECT_GT(BulletPool.Bullets[static_cast<size_t>(BulletPool.Current)].Life, 0) << "his own fly on";

  // A living hero going back into play is left as he is.
  hero.Health = 40;
  hero.Weapons[WEAPON_RIFLE].Ammo = 3;
  RestartHero(Engine);
  // At 40 health the restart changes neither his health nor his rounds.
  EXPECT_EQ(hero.Health, 40);
  EXPECT_EQ(hero.Weapons[WEAPON_RIFLE].Ammo, 3);
}

}  // namespace
