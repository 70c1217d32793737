// Bursts: when a shot bursts, the area damage by kind and distance (the hero
// included), the blast clock's debris and smoke, the ring that debris and
// sparks fly in, sparks and ricochet sounds, and emitters that stay bounded.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "bullet_fixture.h"
#include "characters/bot_behaviour.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/scene/actor.h"
#include "platform/scene/particles.h"
#include "platform/scene/sound.h"
#include "platform/window/dialogs.h"
#include "shots/blasts.h"

namespace {

namespace fs = std::filesystem;

// Extends BulletScene with a temporary current folder, dialogs answered Ok, a fresh game state and
// two particle managers under the root: Boom_PFX for smoke and Boom_Trail for debris.
class BlastTest : public BulletScene {
 protected:
  void SetUp() override {
    BulletScene::SetUp();
    folder = fs::temp_directory_path() / ("blasts_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    saved = platform::CurrentFolder();
    platform::SetCurrentFolder(folder);  // the game-over page is looked for here (and missed)
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    ResetGameState();
    smoke = &root.AddChild<platform::ParticleManager>("Boom_PFX");
    debris = &root.AddChild<platform::ParticleManager>("Boom_Trail");
  }
  void TearDown() override {
    ResetGameState();  // the debris ring's objects belonged to this test's scene
    platform::SetDialogPolicy(std::nullopt);
    platform::SetCurrentFolder(saved);
    fs::remove_all(folder);
  }

  // The bot is pushed into Engine.Bots and BotCount is kept equal to its size; names run bot0,
  // bot1 and so on, from the list's size at the time.
  T_Player_smd_Proxy& AddBot(const glm::vec3& at, float health = 100) {
    T_Player_smd_Proxy bot;
    bot.Name = "bot" + std::to_string(Engine.Bots.size());
    bot.Health = health;
    bot.Body = &parent->AddChild<platform::DummyCube>(bot.Name);
    bot.Body->SetPosition(at);
    Engine.Bots.push_back(bot);
    Engine.BotCount = static_cast<int>(Engine.Bots.size());
    return Engine.Bots.back();
  }

  // The hero's body hangs under parent like the bots' bodies; his actor hangs under world.
  void AddHero(const glm::vec3& at, float health = 100) {
    T_Player_smd& hero = Engine.Hero;
    hero.Name = "Player1";
    hero.Health = health;
    hero.Body = &parent->AddChild<platform::DummyCube>("hero");
    hero.Body->SetPosition(at);
    hero.Actor = &world->AddChild<platform::Actor>("hero model");
  }

  // A grenade as the hero throws it: a mesh (a free-form with no model is
  // enough here), the sprite hidden.
  T_X_Bullet& Grenade(const glm::vec3& at, float speed, float life, float damage = 22,
                      glm::vec3 direction = {0, 0, 1}, const char* owner = "Player1") {
    // Spawn, aim and arm must come in this order, all on the pool's current slot; that slot is
    // then returned.
    SpawnSpriteShot(pool, parent, "3q.jpg", 10, owner);
    AimShot(pool, at, direction, speed);
    ArmShot(pool, SHOT_GRENADE, damage, life);
    return pool.Bullets[static_cast<size_t>(pool.Current)];
  }
  T_X_Bullet& Pellet(const glm::vec3& at, float speed, float life, float damage, const char* owner = "Player1") {
    SpawnSpriteShot(pool, parent, "2q.jpg", 44, owner);
    AimShot(pool, at, {0, 0, 1}, speed);
    ArmShot(pool, SHOT_PELLET, damage, life);
    return pool.Bullets[static_cast<size_t>(pool.Current)];
  }

  // In each frame the shots fly first and the blasts are updated after them, with the same dt.
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) {
      FlyBullets(pool, 0.3, dt);
      UpdateBlasts(pool, parent, smoke, debris, dt);
    }
  }

  // Counts only the node's direct children that are sound emitters.
  static int Emitters(platform::Node& node) {
    int n = 0;
    for (size_t i = 0; i < node.ChildCount(); ++i) n += dynamic_cast<platform::SoundEmitter*>(&node.Child(i)) != nullptr;
    return n;
  }
  static platform::SoundEmitter* Emitter(platform::Node& node, const std::string& sample) {
    for (size_t i = 0; i < node.ChildCount(); ++i)
      if (auto* e = dynamic_cast<platform::SoundEmitter*>(&node.Child(i)); e && e->sample == sample) return e;
    return nullptr;
  }
  // Returns the first particle source under the slot's head, or null while no smoke has been
  // started.
  static platform::ParticleSource* Smoke(const T_X_Bullet& slot) {
    for (size_t i = 0; i < slot.Head->ChildCount(); ++i)
      if (auto* s = dynamic_cast<platform::ParticleSource*>(&slot.Head->Child(i))) return s;
    return nullptr;
  }
  // Debris and sparks in flight.
  static int LiveDebris() {
    int n = 0;
    // Counts only spark-kind slots in DebrisPool that still have life left.
    for (const T_X_Bullet& s : DebrisPool.Bullets) n += s.Life > 0 && s.Kind == SHOT_SPARK;
    return n;
  }

  fs::path folder, saved;
  platform::ParticleManager* smoke = nullptr;
  platform::ParticleManager* debris = nullptr;
};

TEST_F(BlastTest, AreaDamageByKindAndDistance) {
  struct Case {
    int kind;
    float damage;
    float distance;
    float botLoss;
    float heroLoss;  // a third of the bot's, rounded down
  };
  // The expected losses fit (600 - d) / 40 x damage for a grenade (300 gives 165, 0 gives 330, 599
  // gives 0.55) and (400 - d) / 320 x damage for a pellet (100 gives 93.75, 0 gives 125). Beyond
  // the reach nothing is lost. The hero loses a third: 93.75 / 3 is rounded down to 31.
  const Case cases[] = {
      {SHOT_GRENADE, 22, 300, 165, 55},
      {SHOT_GRENADE, 22, 0, 330, 110},
      {SHOT_GRENADE, 22, 599, 0.55f, 0},
      {SHOT_GRENADE, 22, 601, 0, 0},
      {SHOT_GRENADE, 0, 0, 0, 0},  // no damage, but still a burst with its sound
      {SHOT_PELLET, 100, 100, 93.75f, 31},
      {SHOT_PELLET, 100, 0, 125, 41},
      {SHOT_PELLET, 100, 401, 0, 0},
  };
  const glm::vec3 at(100, 50, -200);
  for (const Case& c : cases) {
    // Resetting the engine gives every case a new hero and new bots with their starting health.
    Engine = T_GameEngine_01{};
    AddHero(at + glm::vec3(0, c.distance, 0), 500);
    AddBot(at + glm::vec3(c.distance, 0, 0));
    // A bot that is already dead loses the same amount as the living one.
    AddBot(at - glm::vec3(0, 0, c.distance), -10);  // already dead: still hit
    // Not the hero's own (that spares him): a trap's, as it were.
    T_X_Bullet& slot = c.kind == SHOT_GRENADE ? Grenade(at, 50, 1, c.damage, {0, 0, 1}, "MINE")
                                              : Pellet(at, 400, 1, c.damage, "MINE");
    // A burst starts the slot's blast clock at BURST_SECONDS and plays the burst sound on the
    // sprite.
    CheckBlast(slot);
    const std::string what = std::to_string(c.kind) + " at " + std::to_string(c.distance);
    EXPECT_NEAR(Engine.Bots[0].Health, 100 - c.botLoss, 1e-3) << what;
    EXPECT_NEAR(Engine.Bots[1].Health, -10 - c.botLoss, 1e-3) << what;
    EXPECT_EQ(Engine.Hero.Health, 500 - c.heroLoss) << what;
    EXPECT_EQ(slot.BlastTimer.Remaining, BURST_SECONDS) << what;
    platform::SoundEmitter* sound = Emitter(*slot.Sprite, "GL_ExplodeSmoke.wav");
    ASSERT_NE(sound, nullptr) << what;
    EXPECT_TRUE(sound->playing);
    EXPECT_EQ(sound->minDistance, 1000);
    EXPECT_EQ(sound->maxDistance, 9000);
  }
}

TEST_F(BlastTest, TheHeroIsHurtByAMineTrapAndMayDieOfIt) {
  AddHero({0, 0, 0}, 50);
  T_X_Bullet& slot = Grenade({100, 0, 0}, 1200, 1, 22, {0, 0, 1}, "MINE");
  // A speed of 80 is below the 100 at which a grenade still bursts (see the table in
  // WhenAShotBursts), so CheckBlast bursts it here.
  slot.Speed = 80;  // slowed by a wall
  CheckBlast(slot);
  EXPECT_EQ(Engine.Hero.Health, 50 - 91);  // (600 - 100) / 40 x 22 / 3, rounded down
  // He falls first; the game-over page opens when the fall is over.
  EXPECT_FALSE(Engine.Paused);
  // Setting the frame time to HERO_DEATH_FALLBACK lets HeroDeath treat the fall as finished in one
  // call; it is set back to zero afterwards.
  Engine.FrameTime = HERO_DEATH_FALLBACK;
  HeroDeath(Engine);
  Engine.FrameTime = 0;
  EXPECT_TRUE(Engine.Paused);
  EXPECT_EQ(Engine.Menu.PageFile, "GameOver.Menu_Save");
}

TEST_F(BlastTest, WallsShieldFromBurstsAndTheHerosOwnSpareHim) {
  // A wall across the Z axis at z = 500 (2000 square); the burst in front of
  // it, behind it, or right on its face (a pellet stops there). Bots and the
  // hero stand at z = 250 (in front) or z = 750 (behind).
  struct Case {
    const char* what;
    int kind;
    float burstZ;
    const char* owner;
    float targetZ;
    bool botHurt, heroHurt;
  };
  const Case cases[] = {
      {"open, near", SHOT_GRENADE, 400, "MINE", 250, true, true},
      {"open, pellet on the wall's face", SHOT_PELLET, 500, "MINE", 250, true, true},
      {"behind the wall", SHOT_GRENADE, 560, "MINE", 250, false, false},
      {"pellet at the wall, seen from behind it", SHOT_PELLET, 490, "MINE", 750, false, false},
      {"grenade over the wall", SHOT_GRENADE, 400, "MINE", 750, false, false},
      {"the hero's own grenade", SHOT_GRENADE, 400, "Player1", 250, true, false},
      {"the hero's own pellet", SHOT_PELLET, 500, "Player1", 250, true, false},
  };
  // One wall serves every case; because each case resets the engine, the wall is added to
  // LevelMeshes again each time.
  platform::FreeForm& wall = Wall(500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine = T_GameEngine_01{};
    Quiet();
    Engine.LevelMeshes.push_back({1, &wall});
    AddHero({0, 0, c.targetZ}, 500);
    AddBot({150, 0, c.targetZ});
    const glm::vec3 at(50, 0, c.burstZ);
    T_X_Bullet& slot = c.kind == SHOT_GRENADE ? Grenade(at, 50, 1, 22, {0, 0, 1}, c.owner)
                                              : Pellet(at, 400, 1, 100, c.owner);
    CheckBlast(slot);
    // The bot stands at x = 150 and the hero at x = 0, both at the case's targetZ.
    EXPECT_EQ(Engine.Bots[0].Health < 100, c.botHurt);
    EXPECT_EQ(Engine.Hero.Health < 500, c.heroHurt);
  }
}

TEST_F(BlastTest, WhenAShotBursts) {
  struct Case {
    int kind;
    float speed, life;
    bool bursts;
  };
  // The cases place the thresholds: a grenade bursts at speed 100 or less, a pellet at 500 or
  // less, and either bursts once its life is 0 or below; a bullet or a falling shot never bursts.
  const Case cases[] = {
      {SHOT_GRENADE, 100, 1, true},   {SHOT_GRENADE, 101, 1, false}, {SHOT_GRENADE, 1200, 0, true},
      {SHOT_GRENADE, 1200, -0.1f, true}, {SHOT_PELLET, 500, 1, true}, {SHOT_PELLET, 501, 1, false},
      {SHOT_PELLET, 4000, 0, true},   {SHOT_BULLET, 0, 0, false},    {SHOT_FALLING, 0, 0, false},
  };
  for (const Case& c : cases) {
    Engine = T_GameEngine_01{};
    AddBot({0, 0, 10});
    T_X_Bullet& slot = c.kind == SHOT_GRENADE ? Grenade({0, 0, 0}, c.speed, 1) : Pellet({0, 0, 0}, c.speed, 1, 10);
    // For the other kinds, the pellet's slot is armed again with that kind.
    if (c.kind != SHOT_GRENADE && c.kind != SHOT_PELLET) ArmShot(pool, c.kind, 10, 1);
    slot.Life = c.life;
    CheckBlast(slot);
    // A burst shows only as a running blast clock.
    const bool burst = slot.BlastTimer.Remaining > 0;
    EXPECT_EQ(burst, c.bursts) << c.kind << " speed " << c.speed << " life " << c.life;
    EXPECT_EQ(Engine.Bots[0].Health < 100, c.bursts);
    if (!c.bursts) continue;
    EXPECT_FALSE(slot.Mesh->Visible());
    if (c.kind == SHOT_PELLET) {
      EXPECT_FALSE(slot.Sprite->Visible());
    }
    // The visible object is gone: no second burst.
    const float health = Engine.Bots[0].Health;
    // Even with the clock zeroed, the hidden mesh keeps a second CheckBlast from bursting or
    // hurting again.
    slot.BlastTimer.Remaining = 0;
    CheckBlast(slot);
    EXPECT_EQ(Engine.Bots[0].Health, health);
    EXPECT_EQ(slot.BlastTimer.Remaining, 0);
  }
}

TEST_F(BlastTest, AGrenadeSpentInTheAirBurstsThereWithNoLevelAround) {
  AddBot({0, 400, 0});
  // The grenade climbs straight up at 1200 toward the bot 400 above, with a life of 0.2 s.
  T_X_Bullet& slot = Grenade({0, 0, 0}, 1200, 0.2f, 22, {0, 1, 0});
  Frames(9);  // 0.18 s: still flying
  EXPECT_TRUE(slot.Mesh->Visible());
  EXPECT_EQ(Engine.Bots[0].Health, 100);
  // The tenth frame brings the total to 0.2 s and ends the grenade's life, so the burst has only
  // just started its clock.
  Frames(2);
  EXPECT_FALSE(slot.Mesh->Visible()) << "the grenade hangs where its life ran out";
  EXPECT_GT(slot.BlastTimer.Remaining, 0.9);
  EXPECT_LT(Engine.Bots[0].Health, 100);
}

TEST_F(BlastTest, DebrisAndSparksNeverTakeALiveShot) {
  // A grenade in flight, then eight pellets that burst at once.
  T_X_Bullet& grenade = Grenade({0, 0, 0}, 2000, 1.4f, 22);
  // The slot index is kept to show later that this slot was neither reused nor changed.
  const int grenadeSlot = pool.Current;
  for (int i = 0; i < 8; ++i) Pellet({static_cast<float>(i * 10), 0, 500}, 600, 0.05f, 50);
  const int current = pool.Current;
  // Sparks too, as many as a long burst of rifle fire throws.
  for (int i = 0; i < 30; ++i) EmitSparks(pool, pool.Bullets[0], nullptr, {0, 0, 900}, {0, 0, -1});
  Frames(65);  // 1.3 s: some 200 pieces of debris have flown
  // Debris and sparks go to DebrisPool: the shot pool's current slot does not move.
  EXPECT_EQ(pool.Current, current);
  EXPECT_GT(LiveDebris(), 0);
  EXPECT_EQ(&pool.Bullets[static_cast<size_t>(grenadeSlot)], &grenade);
  EXPECT_EQ(grenade.Kind, SHOT_GRENADE);
  EXPECT_EQ(grenade.Owner, "Player1");
  EXPECT_EQ(grenade.Damage, 22);
  EXPECT_TRUE(grenade.Mesh->Visible());
  // Its life ends before its head steps again: it bursts where the head is, and hurts.
  AddBot(BulletPosition(grenade) + glm::vec3(0, 0, 100));
  Frames(10);
  EXPECT_FALSE(grenade.Mesh->Visible());
  EXPECT_NEAR(Engine.Bots[0].Health, 100 - 500.0 / 40 * 22, 1e-3);
}

TEST_F(BlastTest, TheBlastClockDrivesDebrisThenSmoke) {
  struct Case {
    int kind;
    double smokeFrom;
    float smokeScale;
  };
  // A grenade starts smoking at clock 0.8 with scale 9; a pellet at 0.6 with scale 3.
  for (const Case c : {Case{SHOT_GRENADE, 0.8, 9}, Case{SHOT_PELLET, 0.6, 3}}) {
    Quiet();
    // DebrisPool is emptied so that each kind's debris count and its piece in slot 1 start from
    // nothing.
    DebrisPool = T_Nucleus_Bullets{};
    T_X_Bullet& slot = c.kind == SHOT_GRENADE ? Grenade({0, 0, 0}, 50, 1, 0) : Pellet({0, 0, 0}, 50, 1, 0);
    const int current = pool.Current;
    CheckBlast(slot);
    int debrisLaunched = 0;
    const float dt = 0.02f;
    for (int frame = 0; frame < 60; ++frame) {
      const double clock = slot.BlastTimer.Remaining;
      const int before = DebrisPool.Current;
      UpdateBlasts(pool, parent, smoke, debris, dt);
      const bool launched = DebrisPool.Current != before;
      debrisLaunched += launched;
      // Debris is launched in each frame whose clock is at least 0.5: from 1.00 down in steps of
      // 0.02, that is 26 frames.
      EXPECT_EQ(launched, clock >= 0.5) << "clock " << clock;
      platform::ParticleSource* source = Smoke(slot);
      // The 1e-9 margin absorbs rounding in the clock's steps at the smokeFrom and zero
      // boundaries.
      if (clock > c.smokeFrom + 1e-9) {
        EXPECT_TRUE(source == nullptr || !source->enabled) << "clock " << clock;
      } else if (clock > 1e-9) {
        ASSERT_NE(source, nullptr) << "clock " << clock;
        EXPECT_TRUE(source->enabled) << "clock " << clock;
        EXPECT_EQ(source->manager, smoke);
        EXPECT_EQ(source->effectScale, c.smokeScale);
      } else {
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->enabled) << "frame " << frame;
      }
    }
    EXPECT_EQ(debrisLaunched, 26) << c.kind;  // 1.00, 0.98, ... 0.50
    EXPECT_EQ(pool.Current, current);
    // Debris flies as a spark with a trail in the debris colours.
    const T_X_Bullet& piece = DebrisPool.Bullets[1];
    EXPECT_EQ(piece.Kind, SHOT_SPARK);
    EXPECT_EQ(piece.Owner, "Player1-not");
    EXPECT_EQ(piece.Damage, 0);
    ASSERT_NE(piece.Effect, nullptr);
    EXPECT_EQ(piece.Effect->manager, debris);
  }
}

TEST_F(BlastTest, TwoBurstsEachDriveTheirOwnSmoke) {
  T_X_Bullet& a = Grenade({0, 0, 0}, 50, 1, 0);
  T_X_Bullet& b = Pellet({500, 0, 0}, 50, 1, 0);
  CheckBlast(a);
  Frames(10);  // a's clock went 1.0 to 0.82: no smoke yet
  EXPECT_EQ(Smoke(a), nullptr);
  CheckBlast(b);
  Frames(12);  // a 0.80 to 0.58, b 1.0 to 0.78
  ASSERT_NE(Smoke(a), nullptr);
  EXPECT_TRUE(Smoke(a)->enabled);
  EXPECT_EQ(Smoke(b), nullptr);
  Frames(10);  // a to 0.38, b to 0.58
  ASSERT_NE(Smoke(b), nullptr);
  EXPECT_TRUE(Smoke(a)->enabled);
  EXPECT_TRUE(Smoke(b)->enabled);
  EXPECT_EQ(Smoke(a)->effectScale, 9);
  EXPECT_EQ(Smoke(b)->effectScale, 3);
  Frames(20);  // a over, b at 0.16
  EXPECT_FALSE(Smoke(a)->enabled);
  EXPECT_TRUE(Smoke(b)->enabled);
}

TEST_F(BlastTest, SparksLeaveTheWallAroundItsNormalInTheBulletsColours) {
  auto& trail = root.AddChild<platform::ParticleManager>("Bullet_Trail");
  platform::FreeForm& wall = Wall(500);
  T_X_Bullet& bullet = Fire(SHOT_BULLET, 4000);
  // With the shot trail added, sparks draw their trail from Bullet_Trail.
  AddShotTrail(pool, &trail);
  const int current = pool.Current;
  for (int round = 0; round < 50; ++round) {
    EmitSparks(pool, bullet, &wall, {10, 20, 500}, {0, 0, -1});
    EXPECT_EQ(pool.Current, current);
    for (int i = 0; i < 4; ++i) {
      // Walks back over the four most recently filled DebrisPool slots and wraps around
      // BULLET_SLOTS: when Current is 1, the slots read are 1, 0, BULLET_SLOTS - 1 and
      // BULLET_SLOTS - 2.
      const T_X_Bullet& spark = DebrisPool.Bullets[static_cast<size_t>((DebrisPool.Current - i + BULLET_SLOTS) % BULLET_SLOTS)];
      EXPECT_EQ(spark.Kind, SHOT_SPARK);
      EXPECT_FLOAT_EQ(spark.Life, 0.7f);
      EXPECT_GE(spark.Speed, 400);
      EXPECT_LT(spark.Speed, 500);
      EXPECT_VEC3_NEAR(BulletPosition(spark), glm::vec3(10, 20, 500), 1e-3f);
      // The wall's normal is (0, 0, -1), so every spark must move toward smaller z, away from the
      // face at z = 500.
      EXPECT_LT(BulletDirection(spark).z, 0) << "a spark went into the wall";
      ASSERT_NE(spark.Effect, nullptr);
      EXPECT_EQ(spark.Effect->manager, &trail);
      EXPECT_EQ(spark.Head->Parent(), world) << "sparks hang under the level mesh's parent";
    }
  }
}

TEST_F(BlastTest, RicochetSamplesAndBoundedEmitters) {
  T_X_Bullet& slot = Fire(SHOT_BULLET, 4000);
  std::set<std::string> heard;
  // A thousand plays are enough to hear all four samples; each play's playing emitters are
  // collected.
  for (int i = 0; i < 1000; ++i) {
    PlayRicochet(slot);
    for (size_t c = 0; c < slot.Head->ChildCount(); ++c)
      if (auto* e = dynamic_cast<platform::SoundEmitter*>(&slot.Head->Child(c)); e && e->playing) heard.insert(e->sample);
  }
  EXPECT_EQ(heard, (std::set<std::string>{"RicStone01", "RicStone02", "RicStone03", "RicStone04"}));
  // Emitters are reused, so the head never holds more than four, one per sample.
  EXPECT_LE(Emitters(*slot.Head), 4);
  const platform::SoundEmitter* e = Emitter(*slot.Head, "RicStone01");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->minDistance, 600);
  EXPECT_EQ(e->maxDistance, 5000);

  // A reused slot bursting again and again keeps one burst emitter.
  for (int i = 0; i < 100; ++i) {
    // A hundred grenades go through the pool's slots again and again; each burst must reuse its
    // sprite's emitter rather than add one.
    T_X_Bullet& g = Grenade({0, 0, 0}, 50, 1, 0);
    CheckBlast(g);
  }
  for (const T_X_Bullet& s : pool.Bullets)
    if (s.Sprite) {
      EXPECT_LE(Emitters(*s.Sprite), 1);
    }
}

}  // namespace
