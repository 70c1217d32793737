// The script editor's handlers over the live point table.
#include "editors/script_editor.h"

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "../scripts/script_fixture.h"

namespace {

class ScriptEditor : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    LastLoadLevel = {"Levels\\1\\", "Level.3DS", "Levels\\1\\Levels.Script"};
    fs::create_directories(folder / "Levels" / "1");
  }
  // Fields of a point to create.
  void Fields(int x, int y, int z, const std::string& action, int size = 6, int radius = 200, int recharge = 10) {
    // Fills the editor's boxes for the next CreateEditorPoint; the model is fixed so the saved
    // lines end in a known field.
    ed.X = x;
    ed.Y = y;
    ed.Z = z;
    ed.Action = action;
    ed.Model = "models\\marker.3DS";
    ed.Size = size;
    ed.Radius = radius;
    ed.Recharge = recharge;
  }
  T_ScriptEditor ed;
};

// Each number in a listing line is floored, not cut toward zero: y -40.2 gives -41, z -0.01 gives
// -1, y 0.99 gives 0, size 6.5 gives 6 and recharge -2.5 gives -3; w is never written.
TEST_F(ScriptEditor, ListingLinesRoundDown) {
  struct Case {
    glm::vec4 at;
    float size, radius, recharge;
    std::string line;
  };
  const Case cases[] = {
      {{120.7f, -40.2f, 2210, 0}, 6, 200, 10, "3|120|-41|2210|6|200|10|АПТЕЧКА>15>|m.3DS|"},
      {{-3, 0.99f, -0.01f, 0}, 6.5f, 1, -2.5f, "3|-3|0|-1|6|1|-3|АПТЕЧКА>15>|m.3DS|"},
  };
  for (const Case& c : cases) {
    T_Script_point p;
    p.Position = c.at;
    p.Size = c.size;
    p.Radius = c.radius;
    p.Recharge = c.recharge;
    p.Action = "АПТЕЧКА>15>";
    p.Model = "m.3DS";
    EXPECT_EQ(ScriptListingLine(3, p), c.line);
  }
}

TEST_F(ScriptEditor, CreateShowsTheNewPointAndItWorksInTheGameAtOnce) {
  Fields(5, 0, 5, "АПТЕЧКА>15>");
  // Id 0 asks for a new slot: in an empty table the first free one is 1, which is returned and
  // also written back into ed.Id.
  ed.Id = 0;
  EXPECT_EQ(CreateEditorPoint(Engine, ed), 1);
  EXPECT_EQ(ed.Id, 1);
  EXPECT_EQ(PointCount, 1);
  // The editor is cleared so that ShowEditorPoint has to read every field back from the live
  // table.
  ed = T_ScriptEditor{};
  ed.Id = 1;
  ShowEditorPoint(ed);
  EXPECT_EQ(ed.X, 5);
  EXPECT_EQ(ed.Action, "АПТЕЧКА>15>");
  EXPECT_EQ(ed.Radius, 200);

  // The hero walks in and takes it with E.
  HeroAt({0, 0, 0});
  // The hero at the origin is about 7 from the point at (5,0,5), well inside its radius of 200, so
  // holding E takes it within the half second.
  UseKey(true);
  Run(0.5f);
  EXPECT_GT(Engine.Hero.Health, 50);
}

TEST_F(ScriptEditor, SaveThenLoadGivesTheSamePointsInOrder) {
  const char* actions[] = {"GameKey>*>", "БОТ>1>", "АПТЕЧКА>15>"};
  for (int i = 0; i < 3; ++i) {
    Fields(i * 100, -40, 7, actions[i]);
    CreateEditorPoint(Engine, ed);
  }
  // Set after creation, so the save must floor it: -40.2 is written as -41, and a load then gives
  // -41.0, not the value the table had.
  ScriptPoints[2].Position.y = -40.2f;  // as a last hit would give
  ASSERT_TRUE(SaveEditorScript(ed, "Levels\\1\\Мои скрипты.Script")) << ed.Message;
  const auto lines = platform::ReadTextLines("Levels\\1\\Мои скрипты.Script");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1|0|-40|7|6|200|10|GameKey>*>|models\\marker.3DS|");
  EXPECT_EQ(lines[1], "2|100|-41|7|6|200|10|БОТ>1>|models\\marker.3DS|");
  EXPECT_EQ(lines[2].substr(0, 2), "3|");

  // The table is emptied first, so the load fills slots 1 to 3 in file order and copies the file's
  // lines into Memo.
  ResetEditorPoints(Engine, ed);
  ASSERT_TRUE(LoadEditorScript(Engine, ed, "Levels\\1\\Мои скрипты.Script"));
  EXPECT_EQ(PointCount, 3);
  EXPECT_EQ(ed.Memo, lines);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ScriptPoints[static_cast<size_t>(n)].Action, actions[n - 1]);
  EXPECT_EQ(ScriptPoints[2].Position.y, -41.0f);
  // Of the three loaded actions only "GameKey>*>" adds to the key count.
  EXPECT_EQ(Engine.KeysLeft, 1) << "a loaded key counts";
}

TEST_F(ScriptEditor, SaveRefusesTheFileTheNextLevelLoadReplaces) {
  Fields(1, 2, 3, "БАКСЫ>40>");
  CreateEditorPoint(Engine, ed);
  platform::WriteTextLines("Levels\\1\\Levels.Script", {"old"});
  // The second target differs only in slash direction and letter case, and is still refused as the
  // same file.
  for (const char* target : {"Levels\\1\\Levels.Script", "levels/1/LEVELS.SCRIPT"}) {
    EXPECT_FALSE(SaveEditorScript(ed, target)) << target;
    EXPECT_NE(ed.Message.find("Выберите другой файл"), std::string::npos);
  }
  // A refused save leaves the level's own script as it was.
  EXPECT_EQ(platform::ReadTextLines("Levels\\1\\Levels.Script"), std::vector<std::string>{"old"});
  EXPECT_EQ(EditorSaveFile(), "Levels\\1\\Levels_edit.Script");
  EXPECT_TRUE(SaveEditorScript(ed, EditorSaveFile()));
  // A target in a folder that does not exist fails with a different message from the guard's.
  EXPECT_FALSE(SaveEditorScript(ed, "no such folder/x.Script"));
  EXPECT_NE(ed.Message.find("Не сохранено"), std::string::npos);
}

TEST_F(ScriptEditor, ResetThenSaveWritesNothing) {
  for (int i = 0; i < 5; ++i) {
    Fields(i, i, i, "БАКСЫ>40>");
    CreateEditorPoint(Engine, ed);
  }
  // Reset clears the table: the count drops to 0, slots are deactivated and their markers hidden,
  // and a save then writes an empty file.
  ResetEditorPoints(Engine, ed);
  EXPECT_EQ(PointCount, 0);
  EXPECT_FALSE(ScriptPoints[1].Active);
  EXPECT_FALSE(ScriptPoints[1].Proxy->Visible());
  ASSERT_TRUE(SaveEditorScript(ed, "after_reset.Script"));
  EXPECT_TRUE(platform::ReadTextLines("after_reset.Script").empty());
  // The next point goes to slot 1 again.
  EXPECT_EQ(CreateEditorPoint(Engine, ed), 1);
}

TEST_F(ScriptEditor, ApplyWritesOnlyLivePoints) {
  Fields(1, 2, 3, "БАКСЫ>40>");
  CreateEditorPoint(Engine, ed);
  // Id 0, the unused slot 2 and SCRIPT_MAX_POINTS are each refused; no slot gets the typed x and
  // the count stays 1.
  for (int id : {0, 2, SCRIPT_MAX_POINTS}) {
    ed.Id = id;
    ed.X = 77;
    EXPECT_FALSE(ApplyEditorPoint(Engine, ed)) << id;
    EXPECT_NE(ed.Message.find("Нет скрипта"), std::string::npos);
    EXPECT_EQ(ScriptPoints[static_cast<size_t>(id)].Position.x, 0.0f) << id;
  }
  EXPECT_EQ(PointCount, 1);
  ed.Id = 1;
  ed.X = 77;
  ed.Radius = 50;
  ed.Action = "ПАТРОНЫ>5>";
  ed.Model = "models\\Weapons\\Granate.3DS";
  // Only the boxes are written to slot 1: y and z keep their values from creation, and the marker
  // switches to the model that ModelFor gives for the new path.
  ASSERT_TRUE(ApplyEditorPoint(Engine, ed));
  EXPECT_EQ(ScriptPoints[1].Position, glm::vec4(77, 2, 3, 0));
  EXPECT_EQ(ScriptPoints[1].Radius, 50.0f);
  EXPECT_EQ(ScriptPoints[1].Action, "ПАТРОНЫ>5>");
  EXPECT_EQ(ScriptPoints[1].Proxy->master, ModelFor(Engine, "models\\Weapons\\Granate.3DS"));
}

TEST_F(ScriptEditor, TheActionListPicksItsModelAndTypedTextKeepsIt) {
  // A list index sets both the action and its model; an index outside the list of ten is ignored
  // and leaves both as they were.
  ChooseEditorAction(ed, 6);
  EXPECT_EQ(ed.Action, "ПАТРОНЫ>5>");
  EXPECT_EQ(ed.Model, "models\\Инвентарь\\патроны\\shell_box.3DS");
  ChooseEditorAction(ed, 42);  // no such item
  EXPECT_EQ(ed.Action, "ПАТРОНЫ>5>");
  EXPECT_EQ(SCRIPT_ACTION_CHOICES.size(), 10u);
  EXPECT_STREQ(SCRIPT_ACTION_CHOICES[9].Model, "models\\Инвентарь\\БОТ\\БОТ.3DS");
}

TEST_F(ScriptEditor, TakingAPositionRoundsDown) {
  TakeEditorPosition(ed, {120.7f, -40.2f, -3, 0});
  EXPECT_EQ(ed.X, 120);
  EXPECT_EQ(ed.Y, -41);
  EXPECT_EQ(ed.Z, -3);
  // Values too large for an int are clamped to the editor's bounds instead of overflowing.
  TakeEditorPosition(ed, {1e12f, -1e12f, 0, 0});
  EXPECT_EQ(ed.X, EDITOR_MAX_POSITION);
  EXPECT_EQ(ed.Y, EDITOR_MIN_POSITION);
}

TEST_F(ScriptEditor, AnUnreadableFileGivesOneMessageAndChangesNothing) {
  Fields(1, 2, 3, "GameKey>*>");
  CreateEditorPoint(Engine, ed);
  ed.Memo = {"kept"};
  // A failed load reports once and leaves both the table and the Memo lines untouched.
  EXPECT_FALSE(LoadEditorScript(Engine, ed, "none.Script"));
  EXPECT_EQ(Logged("Ошибки в скриптах(Шмуры)"), 1);
  EXPECT_EQ(PointCount, 1);
  EXPECT_EQ(ed.Memo, std::vector<std::string>{"kept"});
  EXPECT_EQ(ScriptPoints[1].Action, "GameKey>*>");
}

// The list's mine trap bursts at its own place (just above it), wherever the
// trap is put after the item was chosen; typed text is left as typed.
TEST_F(ScriptEditor, TheListsMineBurstsAtItsTrap) {
  TakeEditorPosition(ed, {10, 0, 20, 0});
  ChooseEditorAction(ed, 3);
  EXPECT_EQ(ed.Action, "МИНАЛОВУШКА>10;1;20;0;>");
  // Taking a new position rewrites the list's vector: (300,40,-200) floored, with y raised by one,
  // gives 300;41;-200.
  TakeEditorPosition(ed, {300, 40, -200, 0});
  EXPECT_EQ(ed.Action, "МИНАЛОВУШКА>300;41;-200;0;>");
  ed.Z = -250;  // typed into the box
  ed.Radius = 150;
  // Creating rebuilds the vector from the boxes as they are now, so the typed z of -250 gives
  // 300;41;-250.
  const int n = CreateEditorPoint(Engine, ed);
  ASSERT_GT(n, 0);
  EXPECT_EQ(ScriptPoints[static_cast<size_t>(n)].Action, "МИНАЛОВУШКА>300;41;-250;0;>");
  HeroAt({300, 40, -250});
  Run(0.5f);
  // BulletPool.Current is the slot of the most recent shot, here the mine's burst.
  const T_X_Bullet& slot = BulletPool.Bullets[static_cast<size_t>(BulletPool.Current)];
  EXPECT_EQ(slot.Kind, SHOT_GRENADE);
  ASSERT_NE(slot.Head, nullptr);
  EXPECT_LT(glm::length(slot.Head->AbsolutePosition() - glm::vec3(300, 41, -250)), 50.0f) << "the blast is at the trap";

  // This vector matches no position the boxes hold, so it counts as typed text and creating keeps
  // it even with x changed to 999.
  ed.Action = "МИНАЛОВУШКА>1;2;3;0;>";
  ed.X = 999;
  CreateEditorPoint(Engine, ed);
  EXPECT_EQ(ed.Action, "МИНАЛОВУШКА>1;2;3;0;>") << "a typed vector stays";
}

// What the editor does to the live table counts the keys as a load of the
// saved file would.
TEST_F(ScriptEditor, CreatingChangingAndResettingKeepTheKeyCountTrue) {
  // Key count traced: two keys give 2; turning slot 2 into cash gives 1 and back gives 2; the hero
  // takes the key at the origin, 1; a new bot point leaves the taken key uncounted; reset gives 0.
  Fields(0, 0, 0, "GameKey>*>");
  CreateEditorPoint(Engine, ed);
  Fields(1000, 0, 0, "GameKey>*>");
  CreateEditorPoint(Engine, ed);
  EXPECT_EQ(Engine.KeysLeft, 2);
  ed.Id = 2;
  ShowEditorPoint(ed);
  ed.Action = "БАКСЫ>40>";
  ApplyEditorPoint(Engine, ed);
  EXPECT_EQ(Engine.KeysLeft, 1);
  ed.Action = "GameKey>*>";
  ApplyEditorPoint(Engine, ed);
  EXPECT_EQ(Engine.KeysLeft, 2);
  HeroAt({0, 0, 0});
  Run(0.5f);
  EXPECT_EQ(Engine.KeysLeft, 1) << "a key taken in play";
  Fields(200, 0, 0, "БОТ>1>");
  CreateEditorPoint(Engine, ed);
  EXPECT_EQ(Engine.KeysLeft, 1) << "the taken key stays taken";
  ResetEditorPoints(Engine, ed);
  EXPECT_EQ(Engine.KeysLeft, 0);
}

TEST_F(ScriptEditor, ASaveLeavesOutWhatBotsDroppedAndKeepsTheRecharge) {
  Fields(1, 2, 3, "АПТЕЧКА>15>", 6, 200, EDITOR_MAX_RECHARGE);
  CreateEditorPoint(Engine, ed);
  const int loot = AddScriptPoint(Engine, {5, 0, 5, 0}, "БАКСЫ>1>", "models\\marker.3DS", 99999, 200, 6);
  ScriptPoints[static_cast<size_t>(loot)].Dropped = true;  // as a dead bot's drop is marked
  Fields(7, 8, 9, "GameKey>*>");
  CreateEditorPoint(Engine, ed);
  ASSERT_TRUE(SaveEditorScript(ed, EditorSaveFile()));
  EXPECT_EQ(platform::ReadTextLines(EditorSaveFile()),
            (std::vector<std::string>{"1|1|2|3|6|200|99999|АПТЕЧКА>15>|models\\marker.3DS|",
                                      "2|7|8|9|6|200|10|GameKey>*>|models\\marker.3DS|"}));
  // "Применить" on a one-shot point keeps its 99999.
  ed.Id = 1;
  // The one-shot recharge of 99999 is read back into the box and written again unchanged by the
  // apply.
  ShowEditorPoint(ed);
  EXPECT_EQ(ed.Recharge, 99999);
  ApplyEditorPoint(Engine, ed);
  EXPECT_EQ(ScriptPoints[1].Recharge, 99999.0f);
}

}  // namespace
