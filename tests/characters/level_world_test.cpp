// Building the level world from a character archive made by the test: the
// catalogue, the hero with model, camera, collision body and pistol, and no
// character file left on disk afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character_files.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "platform/scene/actor.h"
#include "platform/scene/sound.h"
#include "base/archives.h"

namespace {

// Wires the engine's storage, world root, camera and manager into the HeroWorld pieces before
// LoadLevelWorld reads them. SetUp writes only the weapon files; the characters come from
// PackCharacters or are left out.
class LevelWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    game.AddWeapons();
    engine.GameFolder = game.Root().string();
    engine.Storage.Folder = engine.GameFolder;
    engine.Storage.MaterialLibrary = &w.materials;
    engine.Storage.LightmapLibrary = &w.materials;
    engine.Storage.SoundLibrary = &sounds;
    engine.Storage.ActorParent = &w.link;
    engine.DynamicRoot = &w.root;
    engine.Camera = &w.camera;
    engine.DCEManager = &w.manager;
    platform::SetCurrentFolder(game.Root());
    // The sink captures this fixture, so TearDown removes it before the fixture is destroyed.
    platform::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
  }
  void TearDown() override { platform::SetLogSink({}); }

  // Packs the character folders into Models\Players.7z and removes them.
  void PackCharacters() {
    game.AddKinds();
    game.AddHero();
    const fs::path models = game.Root() / "Models";
    // An empty result means no archiver was found, and the test stops there with the message.
    const std::string archiver = platform::FindArchiver({}).string();
    ASSERT_FALSE(archiver.empty()) << "7-Zip is not installed";
    const std::string pw = platform::GetSettings().ArchivePassword;
    // The archiver runs inside Models with a bare "-p", so it asks for the password on standard
    // input. The password is sent twice, to answer the prompt and its confirmation.
    const auto r = platform::RunProcess({archiver, "a", "-p", "Players.7z", "-y", "Players"}, models,
                                        pw + "\n" + pw + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The unpacked kind and hero files are deleted, so the load can only find the characters
    // inside Players.7z; the assertion after the loop confirms none are left.
    for (int i = 0; i < KIND_COUNT; ++i)
      for (const auto& e : fs::directory_iterator(game.Under(KindTable[i].Folder))) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(game.Under(HeroFolder))) fs::remove(e.path());
    ASSERT_EQ(game.CountSmdFiles(), 0);
  }

  GameFolder game{"world"};
  HeroWorld w;
  platform::SoundLibrary sounds;
  T_GameEngine_01 engine;
  std::vector<std::string> log;
};

// After loading from the archive, there are 11 catalogue entries, each with a mesh, and one
// weapon. The hero is named "Player1", has 9 animations and the fixture's libraries, and the
// camera hangs on his rear point. The unpacked files are gone while the archive stays, the current
// folder is back at the game root, and one sound is loaded.
TEST_F(LevelWorldTest, BuildsCatalogueHeroAndPistolAndLeavesNoCharacterFiles) {
  PackCharacters();
  LoadLevelWorld(engine);

  EXPECT_EQ(engine.Storage.EntryCount, 11);
  EXPECT_EQ(engine.Storage.WeaponCount, 1);
  for (const auto& e : engine.Storage.Entries) EXPECT_TRUE(e.Actor->HasMesh()) << e.Folder;

  const T_Player_smd& h = engine.Hero;
  EXPECT_EQ(h.Name, "Player1");
  EXPECT_EQ(h.WorldRoot, &w.root);
  ASSERT_NE(h.Actor, nullptr);
  EXPECT_EQ(h.Actor->AnimationCount(), 9);
  EXPECT_EQ(h.MaterialLibrary, &w.materials);
  EXPECT_EQ(h.SoundLibrary, &sounds);
  EXPECT_EQ(w.camera.Parent(), h.RearPoint);
  ASSERT_NE(h.Collider, nullptr);
  ASSERT_NE(h.WeaponModel, nullptr);
  EXPECT_NE(h.WeaponModel->FileName().find("WeaponPistol.3DS"), std::string::npos);

  // The start position must lie between 222 and 321 in height and within 0 to 1000 on x and z.
  const glm::vec3 at = glm::vec3(HeroPosition(h));
  EXPECT_GE(at.y, 222.0f);
  EXPECT_LE(at.y, 321.0f);
  EXPECT_GE(at.x, 0.0f);
  EXPECT_LT(at.x, 1000.0f);
  EXPECT_GE(at.z, 0.0f);
  EXPECT_LT(at.z, 1000.0f);

  EXPECT_EQ(game.CountSmdFiles(), 0) << "the unpacked character files are deleted once loaded";
  EXPECT_TRUE(fs::exists(game.Root() / "Models" / "Players.7z"));
  EXPECT_EQ(platform::CurrentFolder(), game.Root());
  ASSERT_EQ(sounds.Count(), 1u);
}

// With no archive, the load still makes all 11 kinds' entries, a hero body and an actor without a
// mesh, a collider and the camera link. The pistol still loads, because SetUp wrote the weapon
// files. The player is told through a log line containing both "DIALOG" and "Players/Hero".
TEST_F(LevelWorldTest, WithoutTheArchiveTheHeroStillStandsAndThePlayerIsTold) {
  EXPECT_NO_THROW(LoadLevelWorld(engine));

  EXPECT_EQ(engine.Storage.EntryCount, 11) << "every kind has its entry, empty";
  const T_Player_smd& h = engine.Hero;
  ASSERT_NE(h.Body, nullptr);
  ASSERT_NE(h.Actor, nullptr);
  EXPECT_FALSE(h.Actor->HasMesh());
  EXPECT_NE(h.Collider, nullptr);
  EXPECT_EQ(w.camera.Parent(), h.RearPoint);
  ASSERT_NE(h.WeaponModel, nullptr) << "the weapon files are there";
  EXPECT_EQ(platform::CurrentFolder(), game.Root());

  bool told = false;
  for (const auto& line : log)
    if (line.find("DIALOG") != std::string::npos && line.find("Players/Hero") != std::string::npos) told = true;
  EXPECT_TRUE(told) << "the message box names the hero's missing folder; the log:\n" << testing::PrintToString(log);
}

}  // namespace
