// Menu pages: the page file, the hit test and highlight, the cursor, and the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "commands/commands.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/scene/material.h"
#include "platform/scene/sprites.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "base/player_settings.h"
#include "ui/menu.h"

namespace fs = std::filesystem;

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("menu_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Menus");
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(folder_);
    // A 2 x 2 BMP is enough for a page picture.
    const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
                                 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    std::ofstream("Menus/page.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    library_.Add("Menu_2d");
    library_.Add("Mouse_2d");
    background_.material = "Menu_2d";
    cursor_.material = "Mouse_2d";
    InitMenu(menu_, &cursor_, &highlight_, &background_, 1280, 1024);
    menu_.Materials = &library_;
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    platform::UseVirtualClock(true);
    platform::ReleaseAllKeys();
    ResetGameState();
  }
  void TearDown() override {
    platform::ReleaseAllKeys();
    platform::UseVirtualClock(false);
    platform::SetDialogPolicy(std::nullopt);
    platform::SetCurrentFolder(saved_);
    fs::remove_all(folder_);
  }
  void Page(const char* name, const std::vector<std::string>& lines) { platform::WriteTextLines(name, lines); }
  void CursorAt(float x, float y) { cursor_.SetPosition({x, y, 0}); }

  fs::path folder_, saved_;
  platform::MaterialLibrary library_;
  platform::HudSprite cursor_, highlight_, background_;
  T_Game_Menu menu_;
};

TEST_F(MenuTest, HitTestScalesDesignPixelsAndIncludesEdges) {
  Page("p.Menu_Save", {"Menus\\page.bmp", "1024|768|", "0|ИГРАТЬ|100|100|200|150|"});
  LoadMenu(menu_, "p.Menu_Save");
  ASSERT_EQ(menu_.Count, 1);
  struct Case {
    float x, y;
    int hit;
  } cases[] = {{125, 200, 0}, {250, 133.34f, 0}, {124.9f, 150, 999}, {250.1f, 150, 999}, {200, 200.1f, 999}};
  for (const auto& c : cases) {
    CursorAt(c.x, c.y);
    EXPECT_EQ(MenuItemUnderCursor(menu_), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(highlight_.Visible(), c.hit != 999);
  }
  // The highlight: the scaled size, a third of the width right of the left
  // edge and a fifth of the height above the top edge.
  CursorAt(125, 200);
  MenuItemUnderCursor(menu_);
  EXPECT_FLOAT_EQ(highlight_.width, 125);
  EXPECT_NEAR(highlight_.height, 66.667f, 1e-3);
  EXPECT_NEAR(highlight_.Position().x, 125 + 125 / 3.0f, 1e-3);
  EXPECT_NEAR(highlight_.Position().y, 133.333f - 66.667f / 5, 1e-2);
}

TEST_F(MenuTest, OverlappingItemsTheLaterWinsAndReversedRectanglesNeverHit) {
  Page("p.Menu_Save", {"Menus\\page.bmp", "1280|1024|", "0|A|0|0|500|500|", "1|B|100|100|300|300|", "2|C|400|400|10|10|"});
  LoadMenu(menu_, "p.Menu_Save");
  CursorAt(200, 200);
  EXPECT_EQ(MenuItemUnderCursor(menu_), 1);
  CursorAt(450, 450);
  EXPECT_EQ(MenuItemUnderCursor(menu_), 0);
  // A page with no design size has no hot spots.
  Page("q.Menu_Save", {"Menus\\page.bmp", "0|0|", "0|A|0|0|500|500|"});
  LoadMenu(menu_, "q.Menu_Save");
  EXPECT_EQ(MenuItemUnderCursor(menu_), 999);
}

TEST_F(MenuTest, LoadingTheSamePageTwiceDoesNothingAndFailuresShowTheBox) {
  Page("p.Menu_Save", {"Menus\\page.bmp", "1024|768|", "0|A|1|1|2|2|", "1|B|10.5|0|20|20|", "2|C|1|1|2|2|"});
  std::vector<std::string> boxes;
  platform::SetDialogPolicy(std::nullopt);
  platform::SetDialogPresenter([&](std::string_view text, std::string_view, bool) {
    boxes.emplace_back(text);
    return platform::DialogAnswer::Ok;
  });
  LoadMenu(menu_, "p.Menu_Save");
  EXPECT_EQ(boxes, std::vector<std::string>{"Ошибки!!!"});  // the fractional coordinate
  EXPECT_EQ(menu_.Count, 1);                                // items before it stay
  menu_.Active = false;
  LoadMenu(menu_, "p.Menu_Save");
  EXPECT_FALSE(menu_.Active);  // not read again, not switched on

  LoadMenu(menu_, "missing.Menu_Save");
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(menu_.Active);
  EXPECT_EQ(menu_.Count, 0);
  LoadMenu(menu_, "missing.Menu_Save");
  EXPECT_EQ(boxes.size(), 2u);
  Page("nopic.Menu_Save", {"Menus\\none.jpg", "1024|768|", "0|A|1|1|2|2|"});
  LoadMenu(menu_, "nopic.Menu_Save");
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_EQ(menu_.Count, 0);  // a page whose picture fails has no items
  platform::SetDialogPresenter(nullptr);
}

TEST_F(MenuTest, CursorMovesByHalfTheMouseAndStaysOnScreen) {
  menu_.Active = true;
  platform::SetCursorBounds(1280, 1024);
  UpdateMenu(menu_);  // the mouse goes to the centre
  // Both axes, both ways, away from the screen's edges.
  const struct {
    int dx, dy;
  } moves[] = {{10, -6}, {-14, 22}, {0, 8}, {7, 0}};
  CursorAt(400, 300);
  for (const auto& m : moves) {
    const glm::vec3 start = cursor_.Position();
    platform::InjectEvent({.type = platform::InputEvent::Type::MouseMove, .dx = m.dx, .dy = m.dy});
    UpdateMenu(menu_);
    EXPECT_FLOAT_EQ(cursor_.Position().x, start.x + m.dx / 2.0f) << m.dx << "," << m.dy;
    EXPECT_FLOAT_EQ(cursor_.Position().y, start.y + m.dy / 2.0f) << m.dx << "," << m.dy;
  }
  for (int i = 0; i < 20; ++i) {
    platform::InjectEvent({.type = platform::InputEvent::Type::MouseMove, .dx = 600, .dy = 500});
    UpdateMenu(menu_);
  }
  EXPECT_FLOAT_EQ(cursor_.Position().x, 1280);
  EXPECT_FLOAT_EQ(cursor_.Position().y, 1024);
  for (int i = 0; i < 20; ++i) {
    platform::InjectEvent({.type = platform::InputEvent::Type::MouseMove, .dx = -600, .dy = -500});
    UpdateMenu(menu_);
  }
  EXPECT_FLOAT_EQ(cursor_.Position().x, 0);
  EXPECT_FLOAT_EQ(cursor_.Position().y, 0);
}

// The game moves the mouse while the menu is hidden (the hero looks around
// and puts it back at the centre): the cursor must not jump when it shows.
TEST_F(MenuTest, CursorDoesNotJumpWhenTheMenuShowsAgain) {
  platform::SetCursorBounds(1280, 1024);
  menu_.Active = true;
  UpdateMenu(menu_);
  CursorAt(100, 200);
  menu_.Active = false;
  UpdateMenu(menu_);
  for (auto at : {std::pair{300, 40}, std::pair{640, 512}}) {
    platform::SetCursorPos(at.first, at.second);
    UpdateMenu(menu_);
  }
  menu_.Active = true;
  UpdateMenu(menu_);
  EXPECT_FLOAT_EQ(cursor_.Position().x, 100);
  EXPECT_FLOAT_EQ(cursor_.Position().y, 200);
  platform::InjectEvent({.type = platform::InputEvent::Type::MouseMove, .dx = 20, .dy = 10});
  UpdateMenu(menu_);
  EXPECT_FLOAT_EQ(cursor_.Position().x, 110);
  EXPECT_FLOAT_EQ(cursor_.Position().y, 205);
}

// F1 + F2 switch the editor once per press, however many frames they are
// held; pressing them again switches back.
TEST_F(MenuTest, EditorSwitchesOncePerPressOfF1AndF2) {
  Page("Menu_test.Menu_Save", {"Menus\\page.bmp", "1024|768|"});
  LoadMenu(menu_, "Menu_test.Menu_Save");
  for (int frames : {1, 2, 3, 10}) {
    SCOPED_TRACE(frames);
    const bool before = menu_.EditMode;
    platform::SetKeyHeld(platform::Key::F1, true);
    UpdateMenu(menu_);  // F1 alone switches nothing
    EXPECT_EQ(menu_.EditMode, before);
    platform::SetKeyHeld(platform::Key::F2, true);
    for (int i = 0; i < frames; ++i) UpdateMenu(menu_);
    platform::ReleaseAllKeys();
    UpdateMenu(menu_);
    EXPECT_NE(menu_.EditMode, before);
  }
}

TEST_F(MenuTest, EditorDrawsAnItemAndSavesTheScreenSize) {
  Page("Menu_test.Menu_Save", {"Menus\\page.bmp", "1024|768|"});
  LoadMenu(menu_, "Menu_test.Menu_Save");
  platform::SetKeyHeld(platform::Key::F1, true);
  platform::SetKeyHeld(platform::Key::F2, true);
  UpdateMenu(menu_);
  platform::ReleaseAllKeys();
  ASSERT_TRUE(menu_.EditMode);
  EXPECT_EQ(library_.Find("Mouse_2d")->textureScale, glm::vec2(5.0f));  // the cursor picture is tiled

  CursorAt(10.7f, 20.2f);
  platform::SetKeyHeld(platform::Key::MouseLeft, true);
  // UpdateMenu moves the cursor by the mouse first: no motion here.
  UpdateMenu(menu_);
  platform::ReleaseAllKeys();
  CursorAt(110.9f, 60.0f);
  platform::SetKeyHeld(platform::Key::MouseRight, true);
  UpdateMenu(menu_);
  platform::ReleaseAllKeys();
  ASSERT_EQ(menu_.Count, 1);
  EXPECT_EQ(menu_.Items[0].Command, "0");
  EXPECT_EQ(menu_.Items[0].X1, 10);
  EXPECT_EQ(menu_.Items[0].Y1, 20);
  EXPECT_EQ(menu_.Items[0].X2, 110);
  EXPECT_EQ(menu_.Items[0].Y2, 60);

  platform::SetKeyHeld(platform::Key::F5, true);
  UpdateMenu(menu_);
  platform::ReleaseAllKeys();
  EXPECT_EQ(platform::ReadTextLines("Menu_test.Menu_Save"),
            (std::vector<std::string>{"Menus\\page.bmp", "1280|1024|", "0|0|10|20|110|60|"}));
}

// On a disk that refuses the save, holding F5 must not report a failure on
// every frame: one press, one save, one report.
TEST_F(MenuTest, F5SavesOncePerPress) {
  Page("p.Menu_Save", {"Menus\\page.bmp", "1024|768|"});
  LoadMenu(menu_, "p.Menu_Save");
  platform::SetKeyHeld(platform::Key::F1, true);
  platform::SetKeyHeld(platform::Key::F2, true);
  UpdateMenu(menu_);
  platform::ReleaseAllKeys();
  UpdateMenu(menu_);
  ASSERT_TRUE(menu_.EditMode);
  fs::create_directory("Menu_test.Menu_Save");  // the rename over it fails
  int failures = 0;
  for (int press = 0; press < 2; ++press) {
    platform::SetKeyHeld(platform::Key::F5, true);
    for (int frame = 0; frame < 5; ++frame) {
      try {
        UpdateMenu(menu_);
      } catch (const std::exception&) {
        ++failures;
      }
    }
    platform::ReleaseAllKeys();
    UpdateMenu(menu_);
  }
  EXPECT_EQ(failures, 2);
}

// The keyboard on a page: Up and Down put the cursor on the items in turn,
// Enter runs the one under it once a press, Alt+Enter is left to the full screen.
TEST_F(MenuTest, ArrowKeysChooseAnItemAndEnterRunsItOnce) {
  Page("keys.Menu_Save", {"Menus\\page.bmp", "1024|768|", "0|НАСТРОЙКА>vsync>|100|100|200|150|",
                          "1|НАСТРОЙКА>motion_blur>|100|200|200|250|"});
  LoadMenu(menu_, "keys.Menu_Save");
  ASSERT_EQ(menu_.Count, 2);
  PlayerSettings = {};
  CursorAt(1000, 20);
  auto frame = [&](std::initializer_list<platform::Key> keys, bool tap = true) {
    platform::BeginInputFrame();
    for (platform::Key k : keys) {
      platform::SetKeyHeld(k, true);
      if (tap) platform::SetKeyHeld(k, false);
    }
    UpdateMenu(menu_);
  };
  using platform::Key;
  frame({Key::Down});
  EXPECT_EQ(MenuItemUnderCursor(menu_), 0);
  frame({Key::Down});
  EXPECT_EQ(MenuItemUnderCursor(menu_), 1);
  frame({Key::Down});
  EXPECT_EQ(MenuItemUnderCursor(menu_), 0);  // round to the first again
  frame({Key::Up});
  EXPECT_EQ(MenuItemUnderCursor(menu_), 1);

  frame({Key::Enter}, false);
  EXPECT_FALSE(PlayerSettings.MotionBlur);
  frame({});  // Enter still held
  EXPECT_FALSE(PlayerSettings.MotionBlur);
  platform::ReleaseAllKeys();
  frame({Key::Alt, Key::Enter});
  EXPECT_FALSE(PlayerSettings.MotionBlur);
  EXPECT_FALSE(PlayerSettings.VSync);
  PlayerSettings = {};
}
