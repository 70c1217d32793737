// Every item of the script editor's action list, placed in a small level,
// saved and loaded again as the game loads a script, passes the level check.
#include <gtest/gtest.h>

#include "../../scripts/script_fixture.h"
#include "commands/commands.h"
#include "engine/level_loading.h"
#include "level_check.h"
#include "editors/script_editor.h"
#include "../../support/level_solids.h"
#include "../../support/listed_levels.h"

namespace {

class EditorList : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    LastLoadLevel = {"Levels\\1\\", "Level.3DS", "Levels\\1\\Levels.Script"};
    fs::create_directories(folder / "Levels" / "1");
    Engine.Assets = ListedLevels({1, 2});
  }
};

TEST_F(EditorList, EveryItemSavedAndLoadedPassesTheLevelCheck) {
  T_ScriptEditor ed;
  // A start, a key and an exit make the level one that can be finished.
  for (int item : {0, 1, 2}) {
    TakeEditorPosition(ed, {-600.0f + 100.0f * static_cast<float>(item), 40, -600, 0});
    ChooseEditorAction(ed, item);
    ed.Size = 6;
    ed.Radius = 150;
    ASSERT_GT(CreateEditorPoint(Engine, ed), 0);
  }
  for (size_t item = 0; item < SCRIPT_ACTION_CHOICES.size(); ++item) {
    SCOPED_TRACE(SCRIPT_ACTION_CHOICES[item].Action);
    // The position comes after the choice, as a designer often does it.
    ChooseEditorAction(ed, static_cast<int>(item));
    TakeEditorPosition(ed, {-800.0f + 150.0f * static_cast<float>(item), 40, 300, 0});
    ed.Size = 6;
    ed.Radius = 150;
    const int n = CreateEditorPoint(Engine, ed);
    ASSERT_GT(n, 0);
    EXPECT_EQ(ScriptPoints[static_cast<size_t>(n)].Model, SCRIPT_ACTION_CHOICES[item].Model);
  }
  ASSERT_TRUE(SaveEditorScript(ed, "Levels\\1\\Levels_edit.Script")) << ed.Message;
  ResetEditorPoints(Engine, ed);
  ASSERT_TRUE(LoadScriptFile(Engine, "Levels\\1\\Levels_edit.Script"));
  EXPECT_EQ(ScriptLoadProblem, "");
  std::vector<CheckedPoint> points;
  for (int n = 1; n <= PointCount; ++n) {
    const T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
    points.push_back({n, glm::vec3(p.Position), p.Radius, p.Action, p.Model, true});
  }
  ASSERT_EQ(points.size(), 3 + SCRIPT_ACTION_CHOICES.size());
  LevelMesh floor;  // 2000 x 2000 at height 0
  test_support::Floor(floor, -1000, 1000);
  const LevelReport r = CheckLevel(floor, points, "Levels_edit.Script");
  for (const std::string& problem : r.problems) ADD_FAILURE() << problem;
  // The list's start point is a second one here: a warning, no fault.
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("a second start point"), std::string::npos);
  // The mine bursts just above its own trap.
  const T_Script_point& mine = ScriptPoints[3 + 4];
  EXPECT_EQ(mine.Action, "МИНАЛОВУШКА>-350;41;300;0;>");
}

}  // namespace
