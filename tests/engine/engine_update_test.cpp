// The engine's frame update: the pause gate and Escape, the bots' level of
// detail, and the choice of music.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../shots/bullet_fixture.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"
#include "platform/scene/scene.h"
#include "platform/scene/sound.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "scripts/script_points.h"

namespace fs = std::filesystem;

namespace {

class EngineUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("engine_update_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Sounds" / "Music");
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(folder_);
    platform::UseVirtualClock(true);
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    platform::ReleaseAllKeys();
    ResetGameState();
  }
  void TearDown() override {
    platform::ReleaseAllKeys();
    ResetGameState();
    platform::SetDialogPolicy(std::nullopt);
    platform::UseVirtualClock(false);
    platform::SetCurrentFolder(saved_);
    fs::remove_all(folder_);
  }
  fs::path folder_, saved_;
  platform::Scene scene_;
};

TEST_F(EngineUpdateTest, EscapeTogglesTheMenuAndThePauseWithAWait) {
  platform::WriteTextLines("Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", {"", "1024|768|"});
  platform::SetKeyHeld(platform::Key::Escape, true);
  for (bool expected : {true, false, true}) {
    const double before = platform::ClockSeconds();
    UpdateEngine(Engine, 0.02f);
    EXPECT_EQ(Engine.Paused, expected);
    EXPECT_EQ(Engine.Menu.Active, expected);
    EXPECT_NEAR(platform::ClockSeconds() - before, 0.3, 1e-9) << "the wait that keeps a press from toggling twice";
    EXPECT_FLOAT_EQ(Engine.FrameTime, 0.02f);
  }
  EXPECT_EQ(Engine.Menu.PageFile, "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save");
  platform::ReleaseAllKeys();
  const double before = platform::ClockSeconds();
  UpdateEngine(Engine, 0.01f);
  EXPECT_TRUE(Engine.Paused);
  EXPECT_EQ(platform::ClockSeconds(), before);
  EXPECT_FLOAT_EQ(Engine.FrameTime, 0.01f) << "the frame time is kept even behind the menu";
}

// The three nearest living bots within range are drawn in full, whatever
// their order in the array; every other living bot within twice the range
// shows its far model. Every living bot within twice the range keeps its
// collision (it walks, fires and blocks the hero) at once; one beyond it
// sleeps once the detail timer's period has run out.
TEST_F(EngineUpdateTest, BotDetailByDistanceAndEveryNearBotAwake) {
  platform::CollisionManager manager;
  Engine.DCEManager = &manager;
  struct Case {
    float distance, health;
    bool full, far;  // Model and WeaponModel shown; FarModel shown
    bool collision;
  };
  const Case cases[] = {
      {900, 100, true, false, true},   {100, 100, true, false, true},  {50, 0, false, false, false},
      {1600, 100, false, true, true},  {10, 100, true, false, true},   {1701, 100, false, true, true},
      {3399, 100, false, true, true},  {3401, 100, false, false, false},
  };
  for (const Case& c : cases) {
    T_Player_smd_Proxy bot;
    bot.Health = c.health;
    bot.Body = &scene_.AddChild<platform::DummyCube>("body");
    bot.Body->SetPosition({c.distance, 0, 0});
    bot.Model = &scene_.AddChild<platform::ActorProxy>("model");
    bot.FarModel = &scene_.AddChild<platform::ActorProxy>("far");
    bot.FarModel->SetVisible(false);  // a dead bot's far model is left as it is
    bot.WeaponModel = &scene_.AddChild<platform::ActorProxy>("weapon");
    bot.Collider = &manager.Dynamic(*bot.Body);
    bot.Collider->active = !c.collision;
    Engine.Bots.push_back(bot);
  }
  Engine.FrameTime = 0.02f;
  UpdateBotDetail(Engine, 3, 1700.0f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& bot = Engine.Bots[i];
    EXPECT_EQ(bot.Model->Visible(), cases[i].full) << "bot " << i;
    EXPECT_EQ(bot.WeaponModel->Visible(), cases[i].full) << "bot " << i;
    EXPECT_EQ(bot.FarModel->Visible(), cases[i].far) << "bot " << i;
    if (cases[i].health > 0 && cases[i].collision) {
      EXPECT_TRUE(bot.Collider->active) << "bot " << i << " at once";
    }
    if (!cases[i].collision) {
      EXPECT_TRUE(bot.Collider->active) << "bot " << i << ": asleep too early";
    }
  }
  Engine.FrameTime = 5.0f;  // the sleep period has run out
  UpdateBotDetail(Engine, 3, 1700.0f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].health <= 0) continue;  // a dead bot keeps what it had
    EXPECT_EQ(Engine.Bots[i].Collider->active, cases[i].collision) << "bot " << i;
  }
}

// Menu music behind a menu, game music in play, bonus music while a key
// still lies within 700 of the hero; a file that is not there is added
// never, asked for never, and reported once.
TEST_F(EngineUpdateTest, MusicFollowsTheMenuAndNearbyKeys) {
  for (const char* f : {"MusicMenu.wav", "MusicGame.wav"}) std::ofstream(folder_ / "Sounds" / "Music" / f) << "x";
  Engine.Assets.Count = 4;
  Engine.Assets.Kinds.assign(4, TP_MUSICS);
  Engine.Assets.Names = {"", "MusicMenu", "MusicGame", "MusicBonus"};
  Engine.Assets.Paths = {"", "Sounds\\Music\\MusicMenu.wav", "Sounds\\Music\\MusicGame.wav",
                         "Sounds\\Music\\MusicBonus.wav"};
  platform::SoundLibrary library;
  auto& emitter = scene_.AddChild<platform::SoundEmitter>("mm");
  T_EngineComponents c;
  c.SoundLibrary = &library;
  c.MusicEmitter = &emitter;
  c.SoundActive = true;
  c.LinkWorld = &scene_;
  BindEngineComponents(Engine, c);
  std::string log;
  platform::SetLogSink([&](std::string_view line) { log += std::string(line) + "\n"; });

  const std::string here = platform::CurrentFolder().string() + "\\Sounds\\Music\\";
  Engine.Menu.Active = true;
  UpdateMusic(Engine);
  EXPECT_EQ(Engine.MusicKey, "MusicMenu");
  EXPECT_EQ(emitter.sample, here + "MusicMenu.wav");
  EXPECT_TRUE(emitter.playing);
  EXPECT_EQ(library.Count(), 2u) << "the two files that exist, added once";

  const auto plays = emitter.playCount;
  UpdateMusic(Engine);
  EXPECT_EQ(emitter.playCount, plays) << "a playing choice is not started again";
  EXPECT_EQ(library.Count(), 2u);

  Engine.Menu.Active = false;
  UpdateMusic(Engine);
  EXPECT_EQ(Engine.MusicKey, "MusicGame");
  EXPECT_EQ(emitter.sample, here + "MusicGame.wav");

  // A key 600 away: the bonus music, whose file is missing.
  ScriptPoints[1].Action = "GameKey>*>";
  ScriptPoints[1].Active = true;
  ScriptPoints[1].Position = {600, 0, 0, 0};
  for (int frame = 0; frame < 50; ++frame) UpdateMusic(Engine);
  EXPECT_EQ(Engine.MusicKey, "MusicBonus");
  EXPECT_FALSE(emitter.playing);
  EXPECT_EQ(emitter.sample, here + "MusicBonus.wav");
  const auto missing = std::count(log.begin(), log.end(), '\n');
  EXPECT_EQ(missing, 1) << log;
  EXPECT_NE(log.find("MusicBonus.wav"), std::string::npos) << log;

  // Taken, or farther than 700: the game music again.
  ScriptPoints[1].Position = {701, 0, 0, 0};
  UpdateMusic(Engine);
  EXPECT_EQ(Engine.MusicKey, "MusicGame");
  EXPECT_TRUE(emitter.playing);
  ScriptPoints[1].Position = {0, 0, 0, 0};
  ScriptPoints[1].Active = false;
  UpdateMusic(Engine);
  EXPECT_EQ(Engine.MusicKey, "MusicGame");
  platform::SetLogSink(nullptr);
}

// Shots of the bullet ring that hit the hero: a third of the damage,
// rounded down, of the last hitting slot of the frame; his own shots do none.
TEST_F(EngineUpdateTest, BulletsHitTheHeroAndTheLastSlotDecides) {
  platform::Save3ds(Square(), (folder_ / "hero.3ds").string());
  auto& world = scene_.AddChild<platform::DummyCube>("Link_wForm");
  auto& parent = world.AddChild<platform::DummyCube>("DynamicRoot");
  auto& actor = world.AddChild<platform::Actor>("hero");
  actor.LoadMesh((folder_ / "hero.3ds").string());
  actor.SetPosition(0, 0, 60);
  ASSERT_TRUE(actor.RayCast({0, 0, -30}, {0, 0, 1})) << "the hero must stand in the line of fire";
  Engine.Hero.Actor = &actor;
  Engine.Hero.Name = "Player1";
  BulletPool.WorldRoot = &world;

  struct Shot {
    const char* owner;
    float damage;
  };
  const struct {
    std::vector<Shot> shots;  // in slot order
    float health;
  } cases[] = {
      {{{"BOT1", 30}}, 90},
      {{{"BOT1", 10}}, 97},                    // 10 / 3 rounded down
      {{{"BOT1", 30}, {"BOT2", 45}}, 85},      // the later slot only, not the sum
      {{{"BOT1", 45}, {"Player1", 30}}, 100},  // his own shot last: nothing
      {{{"Player1", 30}, {"BOT1", 45}}, 85},
      {{}, 100},
  };
  for (const auto& c : cases) {
    for (T_X_Bullet& slot : BulletPool.Bullets) slot.Life = 0;
    Engine.Hero.Health = 100;
    for (const Shot& shot : c.shots) {
      SpawnSpriteShot(BulletPool, &parent, "3q.jpg", 300, shot.owner);
      AimShot(BulletPool, {0, 0, 0}, {0, 0, 1}, 100);
      ArmShot(BulletPool, SHOT_BULLET, shot.damage, 1.0f);
      T_X_Bullet& slot = BulletPool.Bullets[static_cast<size_t>(BulletPool.Current)];
      slot.StepTimer.Period = 0.3;
      slot.StepTimer.Sum = 0.3;  // a full step just made: hits are tested now
    }
    HitHero(Engine, 0.02f);
    EXPECT_EQ(Engine.Hero.Health, c.health) << c.shots.size() << " shots";
  }
  for (T_X_Bullet& slot : BulletPool.Bullets) slot.Life = 0;
  BulletPool.WorldRoot = nullptr;
}

}  // namespace
