// The tool windows' keys and the pause they hold, and a designer's round:
// open the editor, place a med kit where the hero stands, close, take it.
#include "editors/tool_windows.h"

#include "characters/hero.h"
#include "commands/commands.h"
#include "engine/level_loading.h"
#include "platform/scene/cadencer.h"
#include "../scripts/script_fixture.h"
#include "platform/window/input.h"
#include "shell/main_window.h"

namespace {

// Fixture with a level counted as loaded and ready, so the tool keys are accepted during play.
class ToolWindows : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    LastLoadLevel = {"Levels\\1\\", "Level.3DS", "Levels\\1\\Levels.Script"};
    GameReady = true;
  }
  void TearDown() override {
    // Keys are released so that a held state does not reach the next test.
    platform::SetKeyHeld(platform::Key::F9, false);
    platform::SetKeyHeld(platform::Key::F10, false);
    GameReady = false;
    ScriptWorld::TearDown();
  }
  // One frame of the loop with a key held or not.
  void Frame(platform::Key key, bool held, bool inPlay = true) {
    // A new frame as the loop begins one: a press is read for one frame.
    platform::BeginInputFrame();
    platform::SetKeyHeld(key, held);
    // Keys are stepped before the pause is synced, so a window opened in this frame pauses the
    // game in the same frame.
    StepToolKeys(tools, inPlay);
    SyncToolPause(tools, Engine, cadencer, [this](bool free) { mouseFree = free; });
  }
  // A held frame and then a released frame, so the next press is read as new.
  void Press(platform::Key key) {
    Frame(key, true);
    Frame(key, false);
  }
  T_ToolWindows tools;
  platform::Cadencer cadencer;
  bool mouseFree = false;
};

using platform::Key;

TEST_F(ToolWindows, KeysToggleOnPressAndThePauseIsGivenBackAsItWas) {
  struct Case {
    bool paused, cadencer;
  };
  // Each case starts from a different pause and cadencer state; both windows must be closed before
  // that state comes back, and each pass ends with them closed.
  for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}}) {
    Engine.Paused = c.paused;
    cadencer.SetEnabled(c.cadencer);
    Frame(Key::F9, true);
    Frame(Key::F9, true);  // held: still one press
    EXPECT_TRUE(tools.EditorOpen);
    EXPECT_TRUE(Engine.Paused);
    EXPECT_FALSE(cadencer.Enabled());
    EXPECT_TRUE(mouseFree);
    Frame(Key::F9, false);
    Press(Key::F10);
    EXPECT_TRUE(tools.TestOpen);
    EXPECT_EQ(tools.Test.Folder, "Levels\\1\\") << "the test window starts on the loaded level";
    Press(Key::F9);
    EXPECT_FALSE(tools.EditorOpen);
    EXPECT_FALSE(cadencer.Enabled()) << "the test window is still open";
    Press(Key::F10);
    EXPECT_EQ(Engine.Paused, c.paused);
    EXPECT_EQ(cadencer.Enabled(), c.cadencer);
    EXPECT_FALSE(mouseFree);
  }
}

TEST_F(ToolWindows, NothingOpensWithoutALevelAndLeavingTheLevelClosesThem) {
  // Out of play F9 opens nothing; a frame out of play with the editor open closes it and gives
  // back the pause.
  Frame(Key::F9, true, false);
  EXPECT_FALSE(tools.EditorOpen);
  Frame(Key::F9, false, false);
  Press(Key::F9);
  ASSERT_TRUE(tools.EditorOpen);
  Frame(Key::F9, false, false);  // back in the menu
  EXPECT_FALSE(tools.EditorOpen);
  EXPECT_FALSE(Engine.Paused);
  EXPECT_TRUE(cadencer.Enabled());
  GameReady = true;
  // An open menu stops the level counting as in play even when the game is ready.
  Engine.Menu.Active = true;
  EXPECT_FALSE(LevelInPlay(Engine, GameReady));
}

TEST_F(ToolWindows, AMedKitPlacedWhereTheHeroStandsHealsHimLater) {
  HeroAt({300, 0, 300});
  Press(Key::F9);
  ASSERT_TRUE(tools.EditorOpen);
  T_ScriptEditor& ed = tools.Editor;
  // The editor takes the hero's position, floored, and the kit is created there, so standing on
  // that spot later puts him inside its radius of 200.
  TakeEditorPosition(ed, HeroPosition(Engine.Hero));
  ChooseEditorAction(ed, 4);
  ed.Model = "models\\marker.3DS";
  ed.Size = 6;
  ed.Radius = 200;
  ed.Recharge = 10;
  ASSERT_EQ(CreateEditorPoint(Engine, ed), 1);
  EXPECT_TRUE(ScriptPoints[1].Proxy->Visible()) << "the marker shows at once";
  Press(Key::F9);
  ASSERT_FALSE(Engine.Paused);

  HeroAt({2000, 0, 2000});
  UseKey(true);
  Run(0.5f);
  // At 2000 on both axes he is far outside the radius of 200, so holding E does nothing.
  EXPECT_EQ(Engine.Hero.Health, 50) << "too far to take it";
  HeroAt({300, 0, 300});
  Run(0.5f);
  EXPECT_GT(Engine.Hero.Health, 50);
}

}  // namespace
