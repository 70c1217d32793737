// A small world for bot tests, built in the global engine as the game builds
// it: the catalogue from the small character files, a hero without a model,
// a weightless collision world, and walls as level meshes on request.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character_files.h"
#include "characters/bot_behaviour.h"
#include "characters/bot_body.h"
#include "characters/catalogue.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/geom/mesh.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"
#include "scripts/script_points.h"
#include "shots/bullet_pool.h"

class BotWorld : public ::testing::Test {
 protected:
  // Kinds may be broken before the catalogue is read (see BreakKind).
  virtual void PrepareFiles() {}

  void SetUp() override {
    ResetGameState();
    game.AddKinds();
    game.AddWeapons();
    PrepareFiles();
    manager.gravity = 0;
    T_Storage& s = Engine.Storage;
    s.Folder = game.Root().string();
    s.MaterialLibrary = &materials;
    s.LightmapLibrary = &materials;
    s.SoundLibrary = &sounds;
    s.ActorParent = &link;
    InitStorage(s);
    platform::SetCurrentFolder(game.Root());
    try {
      LoadCatalogue(s);
    } catch (const std::exception& e) {
      catalogueError = e.what();
    }
    Engine.GameFolder = game.Root().string();
    Engine.DynamicRoot = &root;
    Engine.DCEManager = &manager;
    Engine.SkinMaterials = &skins;
    Engine.FrameTime = kDt;
    BulletPool.WorldRoot = &link;
  }

  // Points and the marker cache hold objects of this test's scene.
  static void ForgetScriptPoints() {
    ScriptPoints.fill(T_Script_point{});
    PointCount = 0;
    ModelStore = T_Script_point_Storage{};
  }

  void TearDown() override { ResetGameState(); }

  // The hero as the level loading makes him, without a model: his pistol's
  // figures are drawn, and his body stands at `at`.
  void MakeHero(const glm::vec3& at) {
    CreateHero(Engine.Hero, root, {at, 0}, "Player1");
    SetHeroCollider(Engine.Hero, manager, {40, 100, 40, 0}, 0, 0.1f, 0.1f);
  }
  void PutHero(const glm::vec3& at) { Engine.Hero.Body->SetPosition(at); }

  // A bot of catalogue entry `kind` whose body stands at `at`, looking along
  // -X as every new bot does. Returns its index.
  int Spawn(int kind, const glm::vec3& at = {0, 0, 0}) {
    const int i = SpawnBot(Engine, kind, {at, 0});
    EXPECT_GE(i, 0);
    return i;
  }
  T_Player_smd_Proxy& Bot(int i) { return Engine.Bots.at(static_cast<size_t>(i)); }

  // A 4000 x 4000 wall across the X axis at x (the level's first mesh).
  platform::FreeForm& WallAtX(float x) {
    auto& wall = link.AddChild<platform::FreeForm>("wall");
    platform::MeshData mesh;
    for (glm::vec3 p : {glm::vec3(x, -2000, -2000), glm::vec3(x, 2000, -2000), glm::vec3(x, -2000, 2000),
                        glm::vec3(x, 2000, 2000)})
      mesh.vertices.push_back({p, {1, 0, 0}, {0, 0}});
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.parts.push_back({"wall", 0, 6});
    wall.SetMesh(std::move(mesh));
    wall.BuildOctree(3);
    Engine.LevelMeshes.push_back({1, &wall});
    Engine.LevelMeshCount = static_cast<int>(Engine.LevelMeshes.size());
    return wall;
  }

  // One frame of the world as the frame update runs it for bots: the
  // collision step, the bots' pass, then the scene update (animations).
  void Frame(float dt = kDt) {
    Engine.FrameTime = dt;
    manager.Step(dt);
    BotsStep(Engine, dt);
    scene.Update(dt);
  }

  // The bot casts its wall ray on its next step.
  static void RayDue(T_Player_smd_Proxy& bot) { bot.SightTimer.Remaining = TIMER_DUE; }

  // Bullet slots in flight that a bot fired.
  static int BotShotsInFlight() {
    int n = 0;
    for (const auto& slot : BulletPool.Bullets)
      if (slot.Life > 0 && slot.Owner.rfind("BOT", 0) == 0) ++n;
    return n;
  }

  // Loot points in the script point table, by action text.
  static int PointsWith(const std::string& action) {
    int n = 0;
    for (int i = 1; i <= PointCount; ++i) n += ScriptPoints[static_cast<size_t>(i)].Action == action ? 1 : 0;
    return n;
  }

  static constexpr float kDt = 0.02f;
  GameFolder game{"bots"};
  platform::Scene scene;
  platform::DummyCube& link = scene.AddChild<platform::DummyCube>("Link_wForm");
  platform::DummyCube& root = link.AddChild<platform::DummyCube>("DynamicRoot");
  platform::CollisionManager manager;
  platform::MaterialLibrary materials;
  platform::MaterialLibrary skins;
  platform::SoundLibrary sounds;
  std::string catalogueError;
};
