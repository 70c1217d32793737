// Hits: the level through its octree (the 4 x L rule, bounce factors by
// kind, LastHitPoint), characters through their own ray tests (HitTarget,
// HitBot) and KillBullet.
#include <cmath>
#include <filesystem>

#include "bullet_fixture.h"
#include "characters/wounds.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/particles.h"

namespace {

using HitTest = BulletScene;

// Head at the origin flying along +Z at 100 units/s, a full step just made:
// L = 30 and the step started at z = -30.
constexpr float kSpeed = 100;
constexpr float kL = 30;

TEST_F(HitTest, AWallCountsWithinFourStepLengthsOfTheStepStart) {
  struct Case {
    float wallZ;
    bool hit;
  };
  const Case cases[] = {
      {-30 + 3.9f * kL, true},   // ahead, within 4 L of the step's start
      {20, true},                // closer than that: hit before the head gets there
      {-30 + 4.1f * kL, false},  // a distant wall straight ahead is not hit early
      {-15, false},              // behind the head: the ray never meets it
  };
  for (const Case& c : cases) {
    platform::FreeForm& wall = Wall(c.wallZ);
    LastHitPoint = {7, 7, 7, 1};
    Quiet();
    T_X_Bullet& slot = Fire(SHOT_FALLING, kSpeed, {0, 0, 0}, {0, 0, 1});
    StepJustMade(slot);
    HitLevelMesh(pool, &wall, 0.02);
    if (c.hit) {
      EXPECT_VEC4_NEAR(LastHitPoint, glm::vec4(0, 0, c.wallZ, 1), 1e-3f);
      EXPECT_VEC3_NEAR(BulletPosition(slot), glm::vec3(0, 0, c.wallZ), 1e-3f);
    } else {
      EXPECT_EQ(LastHitPoint, glm::vec4(7, 7, 7, 1)) << "wall at " << c.wallZ;
      EXPECT_EQ(slot.Speed, kSpeed);
    }
    wall.SetVisible(false);
    world->Release(wall);
  }
}

TEST_F(HitTest, WallHitsOnlyOnStepFrames) {
  platform::FreeForm& wall = Wall(20);
  LastHitPoint = {7, 7, 7, 1};
  T_X_Bullet& slot = Fire(SHOT_BULLET, kSpeed);
  StepJustMade(slot, 0.1);  // between steps
  HitLevelMesh(pool, &wall, 0.02);
  EXPECT_EQ(LastHitPoint, glm::vec4(7, 7, 7, 1));
  EXPECT_EQ(slot.Speed, kSpeed);
}

TEST_F(HitTest, BounceByKind) {
  const glm::vec3 slant = glm::normalize(glm::vec3(1, 0, 1));
  struct Case {
    int kind;
    bool wallFacesAway;
    double speedFactor;  // < 0: not hit
    float life;          // after the hit
  };
  const Case cases[] = {
      {SHOT_GRENADE, false, 0.22 * 0.66, 1.0f},
      {SHOT_BULLET, false, 0.33 * 0.66, 2.0f},  // ricochet: bounce far from the normal
      {SHOT_BULLET, true, 0.66, 0.0f},          // bounce within 0.7 of the normal: dies
      {SHOT_FALLING, false, 0.66 * 0.66, 1.0f},
      {SHOT_PELLET, false, 0.0, 0.1f},
      {SHOT_SPARK, false, -1, 1.0f},  // passes through
  };
  for (const Case& c : cases) {
    platform::FreeForm& wall = Wall(50, c.wallFacesAway);
    Quiet();
    T_X_Bullet& slot = Fire(c.kind, kSpeed, {0, 0, 0}, slant, 1.0f);
    StepJustMade(slot);
    LastHitPoint = {7, 7, 7, 1};
    HitLevelMesh(pool, &wall, 0.02);
    if (c.speedFactor < 0) {
      EXPECT_EQ(slot.Speed, kSpeed);
      EXPECT_EQ(LastHitPoint, glm::vec4(7, 7, 7, 1));
    } else {
      EXPECT_NEAR(slot.Speed, kSpeed * c.speedFactor, 1e-4) << "kind " << c.kind;
      EXPECT_VEC4_NEAR(LastHitPoint, glm::vec4(50, 0, 50, 1), 1e-3f);
      const glm::vec3 normal(0, 0, c.wallFacesAway ? 1 : -1);
      EXPECT_VEC3_NEAR(BulletDirection(slot), glm::normalize(slant + normal), 1e-5f);
      EXPECT_VEC3_NEAR(slot.Sprite->Direction(), glm::normalize(slant + normal), 1e-5f);
    }
    EXPECT_NEAR(slot.Life, c.life, 1e-6) << "kind " << c.kind;
    // A pellet stopped at the wall bursts there, which hides it.
    EXPECT_EQ(slot.Sprite->Visible(), c.life > 0 && c.kind != SHOT_GRENADE && c.kind != SHOT_PELLET)
        << "kind " << c.kind;
    world->Release(wall);
  }
}

TEST_F(HitTest, ABulletHeadOnDiesAtTheWall) {
  platform::FreeForm& wall = Wall(40);
  T_X_Bullet& slot = Fire(SHOT_BULLET, kSpeed);
  StepJustMade(slot);
  HitLevelMesh(pool, &wall, 0.02);
  EXPECT_EQ(slot.Life, 0);
  EXPECT_VEC3_NEAR(slot.Sprite->AbsolutePosition(), glm::vec3(0, 0, 40), 1e-3f);
}

// A character stand-in whose ray test always meets it at its own position,
// counting the tests.
class Dummy : public platform::Node {
 public:
  using Node::Node;
  mutable int tests = 0;
  std::optional<platform::RayHit> RayCast(const glm::vec3&, const glm::vec3&) const override {
    ++tests;
    return platform::RayHit{AbsolutePosition(), {0, 0, -1}, 0, 0};
  }
};

TEST_F(HitTest, OnlyCharactersNearTheStepAreRayTested) {
  struct Case {
    float z;  // the character's place on the flight line
    bool tested;
  };
  // Step start at -30, L = 30: tested while the distance minus L is at most 400.
  const Case cases[] = {{-30 + 430 - 1, true}, {-30 + 430 + 1, false}, {-30 - 429, true}};
  for (const Case& c : cases) {
    Dummy& target = root.AddChild<Dummy>("bot");
    target.SetPosition(0, 0, c.z);
    T_X_Bullet& slot = Fire(SHOT_BULLET, kSpeed);
    StepJustMade(slot);
    EXPECT_FALSE(HitTarget(slot, &target, 0.02)) << "beyond 4 L either way";
    EXPECT_EQ(target.tests, c.tested ? 1 : 0) << c.z;
  }
}

TEST_F(HitTest, HitTargetByKind) {
  struct Case {
    int kind;
    float targetZ;
    bool stepDue;
    bool hit;
    float life;    // after the test
    double speed;  // after the test
  };
  const Case cases[] = {
      {SHOT_BULLET, 60, true, true, 0.0f, kSpeed * 0.22},
      {SHOT_BULLET, 95, true, false, 1.0f, kSpeed},  // 125 from the step's start: beyond 4 L
      {SHOT_BULLET, 60, false, false, 1.0f, kSpeed},
      {SHOT_PELLET, 60, true, true, 0.1f, 0.0},
      {SHOT_GRENADE, 60, true, true, 1.0f, kSpeed * 0.22},
      {SHOT_FALLING, 60, true, true, 1.0f, kSpeed * 0.22},
      {SHOT_SPARK, 60, true, false, 1.0f, kSpeed},
  };
  for (const Case& c : cases) {
    auto& target = root.AddChild<platform::FreeForm>("bot");
    target.SetPosition(0, 0, c.targetZ);
    target.SetMesh(Square());
    T_X_Bullet& slot = Fire(c.kind, kSpeed);
    StepJustMade(slot, c.stepDue ? 0.3 : 0.1);
    slot.BlastTimer.Remaining = 0;
    const bool hit = HitTarget(slot, &target, 0.02);
    EXPECT_EQ(hit, c.hit) << "kind " << c.kind << " at " << c.targetZ;
    EXPECT_NEAR(slot.Life, c.life, 1e-6) << "kind " << c.kind;
    EXPECT_NEAR(slot.Speed, c.speed, 1e-4) << "kind " << c.kind;
    if (hit) {
      EXPECT_FALSE(slot.Sprite->Visible());
      EXPECT_VEC3_NEAR(slot.Sprite->AbsolutePosition(), glm::vec3(0, 0, c.targetZ), 1e-3f);
    } else {
      EXPECT_EQ(slot.Sprite->Visible(), c.kind != SHOT_GRENADE);
    }
    EXPECT_EQ(slot.BlastTimer.Remaining, c.kind == SHOT_PELLET ? 0.79 : 0.0) << "kind " << c.kind;
    root.Release(target);
  }
}

TEST_F(HitTest, KillBulletHidesEverythingAndStopsTheTrail) {
  platform::ParticleManager& trail = root.AddChild<platform::ParticleManager>("trail");
  T_X_Bullet& slot = Fire(SHOT_BULLET, kSpeed);
  AddShotTrail(pool, &trail);
  KillBullet(slot);
  EXPECT_EQ(slot.Life, 0);
  EXPECT_FALSE(slot.Sprite->Visible());
  EXPECT_FALSE(slot.Head->Visible());
  EXPECT_FALSE(slot.Mesh->Visible());
  EXPECT_FALSE(slot.Effect->enabled);
  EXPECT_EQ(slot.Owner, "Player1") << "an idle slot keeps what it had";
  EXPECT_EQ(slot.Speed, kSpeed);
}

// Bots: an actor proxy drawing a box-shaped master read from a 3DS file.
class BotHitTest : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("bullets_bot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    platform::MeshData box = Square();
    const std::string file = (folder / "box.3ds").string();
    platform::Save3ds(box, file);
    master = &root.AddChild<platform::Actor>("master");
    master->LoadMesh(file);
    master->SetVisible(false);
    Engine.Bots.assign(1, {});
    T_Player_smd_Proxy& bot = Engine.Bots[0];
    bot.Name = "Bot1";
    bot.Health = 100;
    bot.Model = &root.AddChild<platform::ActorProxy>("bot");
    bot.Model->master = master;
    // The file's Z-up square stood upright: make its plane face the shots.
    bot.Model->SetPosition(0, 0, 60);
  }
  void TearDown() override {
    ResetGameState();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  platform::Actor* master = nullptr;
};

TEST_F(BotHitTest, TheLastHittingSlotSetsTheDamageAndOwnBulletsDoNone) {
  ASSERT_TRUE(master->HasMesh());
  ASSERT_TRUE(Engine.Bots[0].Model->RayCast({0, 0, -30}, {0, 0, 1})) << "the fixture must be in the line of fire";
  struct Shot {
    const char* owner;
    float damage;
  };
  struct Case {
    std::vector<Shot> shots;  // in slot order
    float health;
  };
  const Case cases[] = {
      {{{"Player1", 10}}, 90},
      {{{"Player1", 10}, {"Player1", 25}}, 75},  // the later slot only
      {{{"Player1", 10}, {"Bot1", 25}}, 90},     // own bullet: stopped, no damage
      {{{"Bot1", 25}}, 100},
  };
  for (const Case& c : cases) {
    Engine.Bots[0].Health = 100;
    std::vector<T_X_Bullet*> slots;
    for (const Shot& s : c.shots) {
      SpawnSpriteShot(pool, parent, "3q.jpg", 300, s.owner);
      AimShot(pool, {0, 0, 0}, {0, 0, 1}, kSpeed);
      ArmShot(pool, SHOT_BULLET, s.damage, 1.0f);
      slots.push_back(&pool.Bullets[static_cast<size_t>(pool.Current)]);
      StepJustMade(*slots.back());
    }
    HitBot(pool, Engine.Bots[0], 0.02);
    EXPECT_EQ(Engine.Bots[0].Health, c.health);
    for (T_X_Bullet* slot : slots) EXPECT_EQ(slot->Life, 0) << "every hitting bullet stops";
  }
}

TEST_F(BotHitTest, WallsStopShotsButABotBeforeTheWallIsHit) {
  // As the frame update runs them: flight, the characters (with the level's
  // meshes), then the level. The shots start at the origin along +Z.
  struct Shooter {
    const char* what;
    float speed;
    const char* owner;
  };
  const Shooter shooters[] = {{"pistol", 5000, "Player1"}, {"rifle", 4000, "Player1"}, {"bot's pistol", 5000, "BOT2"}};
  struct Case {
    const char* what;
    float bot;   // distance of the bot ahead
    float wall;  // distance of the wall ahead, 0: none
    bool hit;
  };
  const Case cases[] = {
      {"wall between", 1500, 800, false},     {"wall just before the bot", 1500, 1400, false},
      {"bot before the wall", 800, 1600, true}, {"bot well before the wall", 300, 1600, true},
      {"wall far beyond", 1000, 5000, true},  {"no wall", 1000, 0, true},
  };
  for (const Shooter& shooter : shooters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shooter.what) + ", " + c.what);
      Quiet();
      Engine.LevelMeshes.clear();
      platform::FreeForm* wall = c.wall > 0 ? &Wall(c.wall) : nullptr;
      if (wall) Engine.LevelMeshes.push_back({1, wall});
      Engine.Bots[0].Health = 100;
      Engine.Bots[0].Model->SetPosition(0, 0, c.bot);
      LastHitPoint = glm::vec4(0.0f);
      Fire(SHOT_BULLET, shooter.speed, {0, 0, 0}, {0, 0, 1}, 1.0f, shooter.owner);
      for (int frame = 0; frame < 40; ++frame) {
        FlyBullets(pool, 0.3, 0.02);
        HitBot(pool, Engine.Bots[0], 0.02, Engine.LevelMeshes);
        if (wall) HitLevelMesh(pool, wall, 0.02);
      }
      EXPECT_EQ(Engine.Bots[0].Health < 100, c.hit);
      if (wall) {
        EXPECT_EQ(LastHitPoint.w != 0, !c.hit) << "a shot that misses the bot meets the wall";
      }
      // Walls of earlier cases out of the way.
      if (wall) wall->SetPosition(0, 0, -100000);
    }
  }
  Engine.LevelMeshes.clear();
}

}  // namespace
