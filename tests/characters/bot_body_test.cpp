// Bot bodies: spawning from the catalogue, the spawn bound, placement of the
// proxies by kind, the weapon on the hand bone, turning and aiming (also
// where no direction exists), and the single shot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "bot_fixture.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {

// Checks that no part is NaN or infinite, which is what the cases with no direction must keep.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Degrees of the look above the horizontal.
float LookElevation(const T_Player_smd_Proxy& bot) {
  const glm::vec3 l = BotLookVector(bot);
  // The elevation is atan2 of the height over the horizontal length; for (-1000, 600, 0) that
  // gives about 30.96 degrees.
  return glm::degrees(std::atan2(l.y, std::hypot(l.x, l.z)));
}

using BotBody = BotWorld;

TEST_F(BotBody, SpawnGivesTheKindsValuesProxiesSkinAndCollider) {
  ASSERT_TRUE(catalogueError.empty()) << catalogueError;
  // A fixed seed makes the random draws during the spawn repeatable.
  platform::SetFixedSeed(3);
  const int a = Spawn(5, {100, 200, 300});
  const int b = Spawn(0);
  // Indices follow the spawn order from 0, and names count from BOT1.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(Engine.BotCount, 2);
  const T_Player_smd_Proxy& bot = Bot(a);
  EXPECT_EQ(bot.Name, "BOT1");
  EXPECT_EQ(Bot(b).Name, "BOT2");
  // Kind holds the catalogue index plus one: entry 5 gives 6.
  EXPECT_EQ(bot.Kind, 6);
  EXPECT_EQ(bot.Health, 1200);
  EXPECT_EQ(bot.WalkAccel, 3000);
  // The walk acceleration comes from the kind, 3000 for entry 5 and 2000 for entry 0.
  EXPECT_EQ(Bot(b).WalkAccel, 2000);
  EXPECT_EQ(bot.WorldRoot, &root);
  EXPECT_EQ(BotPosition(bot), glm::vec3(100, 200, 300));
  EXPECT_EQ(bot.Body->Parent(), &root);
  EXPECT_EQ(bot.HeadPoint->Parent(), bot.Body);
  // The rear point hangs off the head point, which hangs off the body at (1, 88, -22) in the
  // body's frame.
  EXPECT_EQ(bot.RearPoint->Parent(), bot.HeadPoint);
  EXPECT_EQ(bot.HeadPoint->Position(), glm::vec3(1, 88, -22));

  EXPECT_EQ(bot.Model->master, Engine.Storage.Entries[5].Actor);
  EXPECT_EQ(bot.FarModel->master, Engine.Storage.Entries[0].Actor) << "far models all show the first kind";
  EXPECT_EQ(bot.WeaponModel->master, Engine.Storage.WeaponMeshes[0]);
  EXPECT_TRUE(bot.Model->storeBonesMatrix);
  // The near model shows animation frames every 50 ms and keeps its bone matrices, which the
  // weapon placement needs later.
  EXPECT_EQ(bot.Model->player.interval, 50);
  EXPECT_TRUE(bot.Model->Visible());
  // The weapon model starts hidden while the near model is shown.
  EXPECT_FALSE(bot.WeaponModel->Visible());

  // The fixture's kind folders hold one skin each, "<kind>.jpg".
  const std::string skin = Engine.Storage.Entries[5].Folder + "\\6.jpg";
  EXPECT_EQ(bot.Model->material, skin);
  ASSERT_NE(skins.Find(skin), nullptr);
  EXPECT_EQ(skins.Find(skin)->textureFile, skin);

  ASSERT_NE(bot.Collider, nullptr);
  EXPECT_EQ(manager.FindDynamic(*bot.Body), bot.Collider);
  // The collider is a 40 x 100 x 40 box that slides with a friction of 0.1, and the manager finds
  // it by the bot's body.
  EXPECT_EQ(bot.Collider->size, glm::vec3(40, 100, 40));
  EXPECT_FLOAT_EQ(bot.Collider->friction, 0.1f);
  EXPECT_EQ(bot.Collider->mode, platform::BodyMode::Slide);

  // The look: the body's -X, 111 long.
  EXPECT_NEAR(glm::distance(BotLookVector(bot), glm::vec3(-111, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(BotBody, AKindWithoutSkinsKeepsTheEmptyMaterialName) {
  // With its only skin file removed, kind index 3 has no skin to load.
  platform::fs::remove(game.Under(KindTable[3].Folder) / "4.jpg");
  const int i = Spawn(3);
  EXPECT_EQ(Bot(i).Model->material, "");
}

TEST_F(BotBody, UnknownKindsAndTheBoundSpawnNothing) {
  std::vector<std::string> logged;
  platform::SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  // Catalogue indices below 0 or above 10 are refused, and nothing is added to the bot list.
  EXPECT_EQ(SpawnBot(Engine, 11, {0, 0, 0, 0}), -1);
  EXPECT_EQ(SpawnBot(Engine, -1, {0, 0, 0, 0}), -1);
  EXPECT_EQ(Engine.BotCount, 0);
  EXPECT_TRUE(Engine.Bots.empty());

  // n % 11 goes through all eleven kinds until the bound is reached; each spawn returns its own
  // index.
  for (int n = 0; n < MAX_BOTS; ++n) ASSERT_EQ(SpawnBot(Engine, n % 11, {static_cast<float>(n), 0, 0, 0}), n);
  // One spawn past the bound is refused; that is the only call that should write the bound message
  // to the log.
  EXPECT_EQ(SpawnBot(Engine, 0, {0, 0, 0, 0}), -1);
  // The capturing sink is removed before logged goes out of scope.
  platform::SetLogSink({});
  EXPECT_EQ(Engine.BotCount, MAX_BOTS);
  EXPECT_EQ(Engine.Bots.size(), static_cast<size_t>(MAX_BOTS));
  int bound = 0;
  for (const auto& l : logged) bound += l.find("no more are spawned") != std::string::npos ? 1 : 0;
  EXPECT_EQ(bound, 1) << "the bound is logged once, when it is reached";
  // Every bot still has its own objects after the array grew and moved.
  EXPECT_EQ(Bot(0).Body->Name(), "BOT1");
  // The last bot is named BOT200, so the bound is 200 bots.
  EXPECT_EQ(Bot(MAX_BOTS - 1).Body->Name(), "BOT200");
}

TEST_F(BotBody, NoCatalogueNoBots) {
  // With no catalogue entries, every kind index is unknown.
  Engine.Storage.Entries.clear();
  EXPECT_EQ(SpawnBot(Engine, 0, {0, 0, 0, 0}), -1);
  EXPECT_EQ(Engine.BotCount, 0);
}

TEST_F(BotBody, PlacementByKind) {
  struct Case {
    int kindIndex;
    float offset;       // of the near model below the body
    float scale;        // of the near model
    glm::vec3 farScale;
    float farAbove;     // the far model over the near one, after the first frame
  };
  // Entry 1 sits 89 below the body at three times its size, with its far model 10 higher. The
  // others sit 99 below at size 1, with the far model level with the near one. Far model scales
  // vary by kind.
  const Case cases[] = {
      {0, -99, 1, {1, 1, 1}, 0},
      {1, -89, 3, {1.2f, 1.3f, 1.1f}, 10},
      {2, -99, 1, {1.4f, 1.5f, 1.0f}, 0},
      {10, -99, 1, {1.4f, 1.5f, 1.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind index " + std::to_string(c.kindIndex));
    T_Player_smd_Proxy& bot = Bot(Spawn(c.kindIndex, {500, 300, 40}));
    // Placing twice puts both models where they stand after the first frame, which is the state
    // the far lift is checked in.
    PlaceBotModels(bot);
    PlaceBotModels(bot);
    EXPECT_EQ(bot.Model->Scale(), glm::vec3(c.scale));
    EXPECT_EQ(bot.FarModel->Scale(), c.farScale);
    // For entry 0 the near model ends at (500, 201, 40), 99 under the body at (500, 300, 40).
    EXPECT_NEAR(glm::distance(bot.Model->AbsolutePosition(), glm::vec3(500, 300 + c.offset, 40)), 0.0f, 1e-3f);
    const glm::vec3 lift = bot.FarModel->AbsolutePosition() - bot.Model->AbsolutePosition();
    EXPECT_NEAR(glm::distance(lift, glm::vec3(0, c.farAbove, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(bot.FarModel->Direction(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f) << "stood upright";
    EXPECT_NEAR(glm::distance(bot.FarModel->Up(), bot.Model->Up()), 0.0f, 1e-5f);
    PlayBotAnimation(bot, BOT_WALK);
    PlaceBotModels(bot);
    EXPECT_EQ(bot.FarModel->Animation(), BOT_WALK) << "the far model plays what the near one plays";
  }
}

TEST_F(BotBody, TheWeaponSitsOnTheHandBoneOnceTheModelWasEvaluated) {
  T_Player_smd_Proxy& bot = Bot(Spawn(4, {0, 100, 0}));
  bot.WeaponModel->SetVisible(true);
  PlaceBotModels(bot);
  const glm::vec3 before = bot.WeaponModel->AbsolutePosition();
  AttachBotWeapon(bot);
  // Before the scene has evaluated the model, no hand bone is stored, so the attach leaves the
  // weapon where it was.
  EXPECT_EQ(bot.WeaponModel->AbsolutePosition(), before) << "no stored bones yet: the weapon stays";

  scene.Update(0.01);  // evaluates the visible near model and stores its bones
  ASSERT_TRUE(bot.Model->BoneMatrix("Bip01 R Hand").has_value());
  AttachBotWeapon(bot);
  // The hand position is the translation column of the bone matrix, taken from model space to
  // world space.
  const glm::vec3 hand = bot.Model->LocalToAbsolute(glm::vec3((*bot.Model->BoneMatrix("Bip01 R Hand"))[3]));
  EXPECT_NEAR(glm::distance(bot.WeaponModel->AbsolutePosition(), hand), 0.0f, 1e-2f);
  EXPECT_NEAR(glm::distance(bot.WeaponModel->Scale(), glm::vec3(1)), 0.0f, 1e-5f);
}

TEST_F(BotBody, TurningLooksAtTheTargetWithASmallTilt) {
  MakeHero({0, 0, 0});
  T_Player_smd_Proxy& bot = Bot(Spawn(2, {0, 0, 0}));
  // The seed fixes the random tilt draws, so the range checks below see the same values on every
  // run.
  platform::SetFixedSeed(11);
  // Targets around the bot at its own height: the horizontal look points at
  // them, and the tilt stays between 4 degrees down and 1 up.
  for (float deg = 0; deg < 360; deg += 45) {
    const glm::vec3 at(1000 * std::cos(glm::radians(deg)), 0, 1000 * std::sin(glm::radians(deg)));
    PutHero(at);
    TurnBotTo(bot, *Engine.Hero.Body);
    const glm::vec3 look = BotLookVector(bot);
    const glm::vec2 flat = glm::normalize(glm::vec2(look.x, look.z));
    EXPECT_NEAR(glm::dot(flat, glm::normalize(glm::vec2(at.x, at.z))), 1.0f, 1e-4f) << deg;
    EXPECT_GE(LookElevation(bot), -4.01f) << deg;
    EXPECT_LE(LookElevation(bot), 1.01f) << deg;
    EXPECT_NEAR(glm::length(look), 111.0f, 1e-2f);
  }
  // A hero on an upper floor is looked up at, one below looked down at.
  PutHero({-1000, 600, 0});
  TurnBotTo(bot, *Engine.Hero.Body);
  // atan2(600, 1000) is about 30.96 degrees; the 4.1 margin takes in the random tilt, which keeps
  // the elevation above 25.
  EXPECT_NEAR(LookElevation(bot), glm::degrees(std::atan2(600.0f, 1000.0f)), 4.1f);
  EXPECT_GT(LookElevation(bot), 25.0f);
  PutHero({-1000, -600, 0});
  TurnBotTo(bot, *Engine.Hero.Body);
  EXPECT_LT(LookElevation(bot), -25.0f);
}

TEST_F(BotBody, NoDirectionKeepsTheLastOne) {
  MakeHero({0, 0, 0});
  T_Player_smd_Proxy& bot = Bot(Spawn(2, {0, 0, 0}));
  // The first turn toward +Z gives the direction that every case below must keep.
  PutHero({0, 0, 800});
  TurnBotTo(bot, *Engine.Hero.Body);
  const glm::vec3 facing = bot.Body->Direction();
  struct Case {
    const char* what;
    glm::vec3 hero;
  };
  // In each case the hero has no horizontal offset from the bot, so there is no direction to turn
  // to.
  const Case cases[] = {{"same place", {0, 0, 0}}, {"straight above", {0, 500, 0}}, {"straight below", {0, -500, 0}}};
  for (const Case& c : cases) {
    PutHero(c.hero);
    TurnBotTo(bot, *Engine.Hero.Body);
    EXPECT_TRUE(Finite(bot.Body->Direction())) << c.what;
    EXPECT_NEAR(glm::distance(bot.Body->Direction(), facing), 0.0f, 1e-5f) << c.what;
    EXPECT_TRUE(Finite(BotLookVector(bot))) << c.what;
    EXPECT_TRUE(Finite(BotPosition(bot))) << c.what;
  }
}

TEST_F(BotBody, AimingAtTheHero) {
  MakeHero({0, 0, 0});
  T_Player_smd_Proxy& bot = Bot(Spawn(2, {0, 0, 0}));
  const glm::vec3 head = bot.HeadPoint->AbsolutePosition();
  // The offset (-300, 400, 0) is 500 long, so the exact aim is the unit vector (-0.6, 0.8, 0).
  PutHero(head + glm::vec3(-300, 400, 0));
  // Spread 1 draws only zeros: the exact unit vector.
  EXPECT_NEAR(glm::distance(AimAtHero(bot, Engine.Hero, 1), glm::vec3(-0.6f, 0.8f, 0)), 0.0f, 1e-5f);
  platform::SetFixedSeed(5);
  for (int n = 0; n < 50; ++n) {
    // With spread 11 and seed 5, fifty aims stay unit length and within 0.2 of the exact aim.
    const glm::vec3 d = AimAtHero(bot, Engine.Hero, 11);
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    EXPECT_LT(glm::distance(d, glm::vec3(-0.6f, 0.8f, 0)), 0.2f);
  }
  // The hero where the head is: the last aim, not a NaN.
  PutHero(head);
  // The previous aim was the exact one with spread 1, so that is what comes back when the hero is
  // at the head.
  const glm::vec3 d = AimAtHero(bot, Engine.Hero, 1);
  EXPECT_TRUE(Finite(d));
  EXPECT_NEAR(glm::distance(d, glm::vec3(-0.6f, 0.8f, 0)), 0.0f, 1e-5f);
}

TEST_F(BotBody, AShotCarriesTheBotsNameAndTheHerosPistolFigures) {
  MakeHero({-1000, 0, 0});
  T_Player_smd_Proxy& bot = Bot(Spawn(2, {0, 0, 0}));
  BotFire(bot, Engine.Hero);
  const T_X_Bullet& slot = BulletPool.Bullets[static_cast<size_t>(BulletPool.Current)];
  EXPECT_EQ(slot.Owner, "BOT1");
  EXPECT_EQ(slot.Kind, SHOT_BULLET);
  // A bot shot lasts 0.6 s, starts at the head point and takes its speed from the hero's pistol.
  EXPECT_FLOAT_EQ(slot.Life, 0.6f);
  const T_Weapon_Slot& pistol = Engine.Hero.Weapons[WEAPON_PISTOL];
  EXPECT_DOUBLE_EQ(slot.Speed, pistol.BulletSpeed);
  // Damage is the pistol's damage plus less than 5.
  EXPECT_GE(slot.Damage, pistol.Damage);
  EXPECT_LT(slot.Damage, pistol.Damage + 5);
  EXPECT_NEAR(glm::distance(BulletPosition(slot), bot.HeadPoint->AbsolutePosition()), 0.0f, 1e-2f);
  EXPECT_LT(glm::dot(BulletDirection(slot), glm::vec3(1, 0, 0)), -0.95f) << "toward the hero";
}

TEST_F(BotBody, NoShotWithoutAHeroOrHisPistolFigures) {
  T_Player_smd_Proxy& bot = Bot(Spawn(2, {0, 0, 0}));
  // The hero was never made, so he has no body to aim at.
  BotFire(bot, Engine.Hero);  // no hero made
  EXPECT_EQ(BotShotsInFlight(), 0);
  MakeHero({-1000, 0, 0});
  // An empty pistol slot leaves no figures to fire with, even though the hero now exists.
  Engine.Hero.Weapons[WEAPON_PISTOL] = T_Weapon_Slot{};
  BotFire(bot, Engine.Hero);
  EXPECT_EQ(BotShotsInFlight(), 0);
}

}  // namespace
