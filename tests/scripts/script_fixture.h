// A game folder and a world for script point tests: the engine's dynamic
// root, a hero body, a grenade model for mine traps, the log collected.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/geom/mesh.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "scripts/script_points.h"
#include "shots/bullet_pool.h"

namespace fs = std::filesystem;

class ScriptWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::CurrentFolder();
    folder = fs::temp_directory_path() /
             ("scripts_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    platform::SetCurrentFolder(folder);
    Model("models\\Weapons\\Granate.3DS");
    Model("models\\marker.3DS");

    ResetGameState();
    Engine.GameFolder = folder.string();
    Engine.DynamicRoot = &world.AddChild<platform::DummyCube>("DynamicRoot");
    Engine.Hero.Body = &Engine.DynamicRoot->AddChild<platform::DummyCube>("HeroBody");
    Engine.Hero.Body->SetPosition(kFar);
    Engine.Hero.Health = 50;
    Engine.Hero.Cash = 10;
    Engine.Hero.CurrentWeapon = 1;
    for (int w = 1; w <= 4; ++w) Engine.Hero.Weapons[static_cast<size_t>(w)] = {10, 30, 0, 0, 0};
    BulletPool.WorldRoot = &world;
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    platform::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
  }

  void TearDown() override {
    platform::SetLogSink({});
    platform::ReleaseAllKeys();  // also a press not yet read by a frame
    ResetGameState();
    std::error_code ec;
    fs::current_path(saved_, ec);
    fs::remove_all(folder, ec);
  }

  // A one-triangle 3DS model at a path of the game folder.
  void Model(const std::string& windowsPath) {
    platform::MeshData m;
    m.vertices = {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 10, 0}}};
    m.indices = {0, 1, 2};
    m.parts = {{"m", 0, 3}};
    m.materials = {{"m", "", glm::vec4(1.0f)}};
    const fs::path file = folder / platform::SlashPath(windowsPath);
    fs::create_directories(file.parent_path());
    platform::Save3ds(m, file.string());
  }

  // A script file of the given lines (UTF-8 here, code page 1251 on disk).
  std::string Script(const std::vector<std::string>& lines, const std::string& name = "Levels.Script") {
    platform::WriteTextLines(name, lines);
    return name;
  }

  // One line: number, position, size 6, radius, recharge, action, marker.
  static std::string Line(int n, glm::vec3 at, const std::string& action, float radius = 200, float recharge = 10,
                          const std::string& model = "models\\marker.3DS") {
    auto whole = [](float v) { return std::to_string(static_cast<int>(v)); };
    return std::to_string(n) + "|" + whole(at.x) + "|" + whole(at.y) + "|" + whole(at.z) + "|6|" + whole(radius) +
           "|" + whole(recharge) + "|" + action + "|" + model + "|";
  }

  void HeroAt(glm::vec3 at) { Engine.Hero.Body->SetPosition(at); }
  // A change of the key comes between two frames, as in the game's loop.
  void UseKey(bool held) {
    platform::BeginInputFrame();
    platform::SetKeyHeld(platform::Key::E, held);
  }

  // Runs the trigger pass for a stretch of game time in steady frames.
  void Run(float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - dt / 2; t += dt) UpdateScriptPoints(Engine, dt);
  }

  int Logged(const std::string& text) const {
    int n = 0;
    for (const auto& l : log) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  static constexpr glm::vec3 kFar{100000, 0, 100000};
  fs::path folder;
  platform::Scene world;
  std::vector<std::string> log;

 private:
  fs::path saved_;
};
