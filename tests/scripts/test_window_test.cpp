// The test window: loading a scene with options, rebuilding the octree.
#include "scripts/test_window.h"

#include "commands/commands.h"
#include "platform/scene/freeform.h"
#include "script_fixture.h"

namespace {

// The fixture puts loaded actors under the test's scene and writes a one-triangle
// Levels\1\Level.3DS to load.
class TestWindow : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    Engine.Storage.ActorParent = &world;
    Engine.LevelMeshes.clear();
    LastLoadLevel = {};
    Model("Levels\\1\\Level.3DS");
  }
  // LevelMeshes holds pointers into this fixture's scene, so it is cleared before the base
  // teardown resets the game state.
  void TearDown() override {
    Engine.LevelMeshes.clear();
    Engine.Storage.ActorParent = nullptr;
    LastLoadLevel = {};
    ScriptWorld::TearDown();
  }
  platform::FreeForm* Mesh() { return Engine.LevelMeshes.empty() ? nullptr : Engine.LevelMeshes[0].SceneMesh; }
};

TEST_F(TestWindow, WithoutALevelNothingIsRebuiltAndTheDefaultsStayEmpty) {
  T_TestWindow w;
  DefaultTestWindow(w);
  EXPECT_EQ(w.Folder, "");
  // With no level loaded, a rebuild returns false and sets a message instead of touching a mesh.
  EXPECT_FALSE(CanRebuildOctree());
  EXPECT_FALSE(TestRebuildOctree(w));
  EXPECT_EQ(w.Message, "Нет загруженного уровня");
}

TEST_F(TestWindow, LoadsTheSceneWithItsOptionsAndRebuildsTheOctree) {
  T_TestWindow w;
  w.Folder = "Levels\\1\\";
  w.File = "Level.3DS";
  w.Depth = 2;
  // Scale is given in percent: 50 becomes a mesh scale of 0.5.
  w.Scale = 50;
  ASSERT_TRUE(TestLoadScene(w)) << w.Message;
  ASSERT_NE(Mesh(), nullptr);
  EXPECT_EQ(Mesh()->OctreeDepth(), 2);
  EXPECT_FLOAT_EQ(Mesh()->Scale().x, 0.5f);
  EXPECT_EQ(LastLoadLevel.SceneFile, "Level.3DS");

  T_TestWindow next;
  DefaultTestWindow(next);
  EXPECT_EQ(next.Folder, "Levels\\1\\") << "the defaults are the loaded level";
  EXPECT_EQ(next.File, "Level.3DS");
  next.Depth = 1;
  EXPECT_TRUE(TestRebuildOctree(next));
  EXPECT_EQ(Mesh()->OctreeDepth(), 1);
  // A depth of 99 is clamped to TEST_MAX_DEPTH rather than refused, and the rebuild still returns
  // true.
  next.Depth = 99;  // the box's bound
  EXPECT_TRUE(TestRebuildOctree(next));
  EXPECT_EQ(Mesh()->OctreeDepth(), TEST_MAX_DEPTH);
}

// Both a missing file in the loaded folder and a missing folder fail, and the loaded level, its
// record and the current folder all stay as they were.
TEST_F(TestWindow, AFailedLoadSaysWhyAndKeepsTheLevelAndTheFolder) {
  T_TestWindow w;
  w.Folder = "Levels\\1\\";
  w.File = "Level.3DS";
  ASSERT_TRUE(TestLoadScene(w));
  for (const auto& [dir, file] : {std::pair{"Levels\\1\\", "none.3DS"}, std::pair{"Levels\\нет\\", "Level.3DS"}}) {
    w.Folder = dir;
    w.File = file;
    EXPECT_FALSE(TestLoadScene(w)) << dir << file;
    EXPECT_NE(w.Message.find("Не загружено"), std::string::npos) << w.Message;
    EXPECT_EQ(LastLoadLevel.LevelFolder, "Levels\\1\\");
    EXPECT_EQ(LastLoadLevel.SceneFile, "Level.3DS");
    EXPECT_EQ(fs::current_path(), folder);
  }
  EXPECT_TRUE(CanRebuildOctree());
}

}  // namespace
