// The test window: loading a scene with options, rebuilding the octree.
#include "editors/test_window.h"

#include "editors/script_editor.h"

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "platform/scene/freeform.h"
#include "../scripts/script_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "shell/leftovers.h"
#include "../support/processes.h"

namespace {

class TestWindow : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    Engine.Storage.ActorParent = &world;
    Model("Levels\\1\\Level.3DS");
  }
  platform::FreeForm* Mesh() { return Engine.LevelMeshes.empty() ? nullptr : Engine.LevelMeshes[0].SceneMesh; }
};

TEST_F(TestWindow, WithoutALevelNothingIsRebuiltAndTheDefaultsStayEmpty) {
  T_TestWindow w;
  DefaultTestWindow(w);
  EXPECT_EQ(w.Folder, "");
  EXPECT_FALSE(CanRebuildOctree(Engine));
  EXPECT_FALSE(TestRebuildOctree(Engine, w));
  EXPECT_EQ(w.Message, "Нет загруженного уровня");
}

TEST_F(TestWindow, LoadsTheSceneWithItsOptionsAndRebuildsTheOctree) {
  T_TestWindow w;
  w.Folder = "Levels\\1\\";
  w.File = "Level.3DS";
  w.Depth = 2;
  w.Scale = 50;
  ASSERT_TRUE(TestLoadScene(Engine, w)) << w.Message;
  ASSERT_NE(Mesh(), nullptr);
  EXPECT_EQ(Mesh()->OctreeDepth(), 2);
  EXPECT_FLOAT_EQ(Mesh()->Scale().x, 0.5f);
  EXPECT_EQ(LastLoadLevel.SceneFile, "Level.3DS");

  T_TestWindow next;
  DefaultTestWindow(next);
  EXPECT_EQ(next.Folder, "Levels\\1\\") << "the defaults are the loaded level";
  EXPECT_EQ(next.File, "Level.3DS");
  next.Depth = 1;
  EXPECT_TRUE(TestRebuildOctree(Engine, next));
  EXPECT_EQ(Mesh()->OctreeDepth(), 1);
  next.Depth = 99;  // the box's bound
  EXPECT_TRUE(TestRebuildOctree(Engine, next));
  EXPECT_EQ(Mesh()->OctreeDepth(), TEST_MAX_DEPTH);
}

TEST_F(TestWindow, AFailedLoadSaysWhyAndKeepsTheLevelAndTheFolder) {
  T_TestWindow w;
  w.Folder = "Levels\\1\\";
  w.File = "Level.3DS";
  ASSERT_TRUE(TestLoadScene(Engine, w));
  for (const auto& [dir, file] : {std::pair{"Levels\\1\\", "none.3DS"}, std::pair{"Levels\\нет\\", "Level.3DS"}}) {
    w.Folder = dir;
    w.File = file;
    EXPECT_FALSE(TestLoadScene(Engine, w)) << dir << file;
    EXPECT_NE(w.Message.find("Не загружено"), std::string::npos) << w.Message;
    EXPECT_EQ(LastLoadLevel.LevelFolder, "Levels\\1\\");
    EXPECT_EQ(LastLoadLevel.SceneFile, "Level.3DS");
    EXPECT_EQ(fs::current_path(), folder);
  }
  EXPECT_TRUE(CanRebuildOctree(Engine));
}

// The scene comes from the level's archive when it is missing. A run killed
// while it lies there decrypted leaves a journal, and the next start removes it.
TEST_F(TestWindow, ASceneTakenFromTheArchiveIsListedForTheStartAfterAKill) {
  ASSERT_FALSE(platform::FindArchiver({}).empty()) << "7-Zip is not installed";
  fs::create_directories(folder / "pack" / "1");
  fs::copy_file(folder / "Levels" / "1" / "Level.3DS", folder / "pack" / "1" / "Level.3DS");
  std::ofstream(folder / "pack" / "1" / "Levels.Script") << "";
  const auto packed = testsupport::PackArchive(folder / "pack", folder / "Levels" / "1.7z", {"1"});
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  fs::remove(folder / "Levels" / "1" / "Level.3DS");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed the moment the files are in place.
    platform::SetLogSink([](std::string_view line) {
      if (line.find("unpacked ") != std::string_view::npos) ::_exit(0);
    });
    T_TestWindow w;
    w.Folder = "Levels\\1\\";
    w.File = "Level.3DS";
    TestLoadScene(Engine, w);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unpack was never logged";
  ASSERT_TRUE(fs::exists(folder / "Levels" / "1" / "Level.3DS"));
  EXPECT_GE(RemoveStaleLeftovers(folder), 1);  // the journal (and the unpack's scratch folder)
  auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder / "Levels"))
      if (e.path().filename().string().rfind(".unpack", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  };
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder / "Levels" / "1" / "Level.3DS"));
  EXPECT_FALSE(fs::exists(folder / "Levels" / "1" / "Levels.Script"));

  // Without a kill, a loaded scene's unpacked files and journal go at once.
  T_TestWindow w;
  w.Folder = "Levels\\1\\";
  w.File = "Level.3DS";
  ASSERT_TRUE(TestLoadScene(Engine, w)) << w.Message;
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder / "Levels" / "1" / "Level.3DS"));
}

// The editor refuses to save over the loaded level's own script, which the
// next load of the level replaces: also after a start into the main menu and
// "Играть" (no level loaded by name), and for the level the test window loaded.
TEST_F(TestWindow, TheSaveGuardFollowsTheLevelHoweverItCame) {
  platform::WriteTextLines("Levels\\1\\Levels.Script", {"1|0|0|0|6|200|10|GameKey>*>|models\\marker.3DS|"});
  Model("Levels\\2\\Level.3DS");
  RunCommand("ИГРАТЬ");
  ASSERT_EQ(LastLoadLevel.LevelFolder, "Levels\\1\\");
  EXPECT_EQ(PointCount, 1);
  T_ScriptEditor ed;
  EXPECT_FALSE(SaveEditorScript(ed, "Levels\\1\\Levels.Script")) << "after \"Играть\"";
  EXPECT_EQ(platform::ReadTextLines("Levels\\1\\Levels.Script").size(), 1u);
  EXPECT_TRUE(SaveEditorScript(ed, EditorSaveFile())) << ed.Message;

  T_TestWindow w;
  w.Folder = "Levels\\2\\";
  w.File = "Level.3DS";
  ASSERT_TRUE(TestLoadScene(Engine, w)) << w.Message;
  EXPECT_FALSE(SaveEditorScript(ed, "Levels/2/levels.script")) << "after the test window";
  EXPECT_FALSE(fs::exists(folder / "Levels" / "2" / "levels.script"));
  EXPECT_EQ(EditorSaveFile(), "Levels\\2\\Levels_edit.Script");
}

}  // namespace
