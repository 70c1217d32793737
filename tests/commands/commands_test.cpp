// The command interpreter: purchases, game states, level choices and the console file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "commands/commands.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/window/dialogs.h"

namespace fs = std::filesystem;

namespace {

// Holds the last exit kind handed to CommandHost.CloseMainWindow. SetUp sets it back to None
// before each test.
T_Exit_Kind closed = T_Exit_Kind::None;

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Adding the process id keeps concurrent test runs from sharing or deleting each other's
    // folder.
    folder_ = fs::temp_directory_path() / ("commands_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(folder_);
    // The virtual clock lets the 300 ms purchase pause be measured exactly (to 1e-9 s) without the
    // test waiting.
    platform::UseVirtualClock(true);
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    ResetGameState();
    memo_ = {"1", "LEVEL1", "third"};
    closed = T_Exit_Kind::None;
    // Exit commands write the console from this vector, so tests change memo_ to change what is
    // written.
    CommandHost.Memo = &memo_;
    CommandHost.CloseMainWindow = [](T_Exit_Kind kind) { closed = kind; };
  }
  void TearDown() override {
    ResetGameState();
    platform::SetDialogPolicy(std::nullopt);
    platform::UseVirtualClock(false);
    platform::SetCurrentFolder(saved_);
    fs::remove_all(folder_);
  }
  fs::path folder_, saved_;
  std::vector<std::string> memo_;
};

}  // namespace

// The numbers show the prices. A grenade (slot 3) costs 30: 40 buys one and leaves 10, while 20
// buys nothing. Six pellet rounds (slot 4) cost 500: 600 leaves 100, while 499 buys nothing. Slot
// 5, and "ПАТРОНЫ>3" without its closing '>', change nothing, though the latter still pauses
// because it contains '>'.
TEST_F(CommandsTest, PurchasesTable) {
  struct Case {
    const char* command;
    float cash;
    float cash_after;
    float grenades_after, pellets_after;
  } cases[] = {
      {"ПАТРОНЫ>3>", 40, 10, 1, 0},  {"ПАТРОНЫ>3>", 20, 20, 0, 0}, {"ПАТРОНЫ>4>", 600, 100, 0, 6},
      {"ПАТРОНЫ>4>", 499, 499, 0, 0}, {"ПАТРОНЫ>5>", 999, 999, 0, 0}, {"ПАТРОНЫ>3", 999, 999, 0, 0},
      {"ПАТРОНЫ", 999, 999, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh hero per case keeps the ammunition from earlier purchases out of the next case's
    // counts.
    Engine.Hero = T_Player_smd{};
    Engine.Hero.Cash = c.cash;
    const double before = platform::ClockSeconds();
    RunCommand(c.command);
    EXPECT_EQ(Engine.Hero.Cash, c.cash_after) << c.command << " with " << c.cash;
    EXPECT_EQ(Engine.Hero.Weapons[3].Ammo, c.grenades_after) << c.command;
    EXPECT_EQ(Engine.Hero.Weapons[4].Ammo, c.pellets_after) << c.command;
    // Every purchase order pauses 300 ms; "ПАТРОНЫ" without ">" is no order.
    const bool order = std::string(c.command).find('>') != std::string::npos;
    EXPECT_NEAR(platform::ClockSeconds() - before, order ? 0.3 : 0.0, 1e-9) << c.command;
  }
}

// The main menu pauses the game and opens the menu, and "В=ИГРУ" undoes both. Each page command
// maps to a page file; "АВТОРЫ" maps to a file whose name is not in capitals. Lower case or a
// trailing blank matches nothing, so the page stays GameOver, and the window stays open because
// only "ВЫХОД=ДА" closes it.
TEST_F(CommandsTest, GameStatesAndPages) {
  RunCommand("ГЛАВНОЕ МЕНЮ");
  EXPECT_TRUE(Engine.Paused);
  EXPECT_TRUE(Engine.Menu.Active);
  EXPECT_EQ(Engine.Menu.PageFile, "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save");
  RunCommand("В=ИГРУ");
  EXPECT_FALSE(Engine.Paused);
  EXPECT_FALSE(Engine.Menu.Active);
  // The page is not asked for again, but the flags are set again.
  RunCommand("ГЛАВНОЕ МЕНЮ");
  EXPECT_TRUE(Engine.Menu.Active);
  const std::pair<const char*, const char*> pages[] = {
      {"ЗАГРУЗКА", "Menu_ЗАГРУЗКА.Menu_Save"}, {"НАСТРОЙКИ", "Menu_НАСТРОЙКИ.Menu_Save"},
      {"АВТОРЫ", "Menu_Авторы.Menu_Save"},     {"ВЫХОД", "Menu_ВЫХОД.Menu_Save"},
      {"ГРАФИКА", "Menu_ГРАФИКА.Menu_Save"},   {"ЗВУКИ", "Menu_ЗВУКИ.Menu_Save"},
      {"УПРАВЛЕНИЕ", "Menu_УПРАВЛЕНИЕ.Menu_Save"}, {"GameOver", "GameOver.Menu_Save"},
  };
  for (const auto& [command, page] : pages) {
    RunCommand(command);
    EXPECT_EQ(Engine.Menu.PageFile, page) << command;
  }
  // Commands are compared whole and exactly.
  RunCommand("выход");
  RunCommand("ВЫХОД ");
  EXPECT_EQ(Engine.Menu.PageFile, "GameOver.Menu_Save");
  EXPECT_EQ(closed, T_Exit_Kind::None);
}

// "ReStart" closes for a restart and leaves the file as written. "ВЫХОД=ДА" replaces the first two
// lines with "0" and "Exit Game!" and keeps the rest. The lines come from memo_, not from the
// file: once memo_ is emptied, the three-line file is rewritten with only two.
TEST_F(CommandsTest, ExitWritesTheConsoleAndRestartLeavesIt) {
  platform::WriteTextLines("Console", memo_);
  RunCommand("ReStart");
  EXPECT_EQ(closed, T_Exit_Kind::Restart);
  EXPECT_EQ(platform::ReadTextLines("Console"), (std::vector<std::string>{"1", "LEVEL1", "third"}));
  RunCommand("ВЫХОД=ДА");
  EXPECT_EQ(closed, T_Exit_Kind::Exit);
  EXPECT_EQ(platform::ReadTextLines("Console"), (std::vector<std::string>{"0", "Exit Game!", "third"}));
  // A console with fewer than two lines gets them.
  memo_ = {};
  RunCommand("ВЫХОД=ДА");
  EXPECT_EQ(platform::ReadTextLines("Console"), (std::vector<std::string>{"0", "Exit Game!"}));
}

// Only "EVEL" followed by exactly one digit from 1 to 9 starts a preview. Zero, two digits, lower
// case, a leading "L", a letter or a trailing blank starts nothing. None of these cases opens the
// menu or closes the window.
TEST_F(CommandsTest, LevelChoicesAreEvelAndOneDigit) {
  // An unlisted level looks for its preview frames under "0\" of the game
  // folder: one frame pair there makes every real choice start a preview.
  fs::create_directories("0");
  platform::WriteTextLines("0/1вид.jpg", {"x"});
  platform::WriteTextLines("0/т1.JPG", {"x"});
  const struct {
    const char* command;
    const char* level;  // the preview's level, empty when no preview starts
  } cases[] = {{"EVEL1", "LEVEL1"}, {"EVEL5", "LEVEL5"}, {"EVEL9", "LEVEL9"}, {"EVEL0", ""},
               {"EVEL10", ""},      {"evel1", ""},       {"EVEL", ""},        {"LEVEL1", ""},
               {"EVELx", ""},       {"EVEL1 ", ""}};
  for (const auto& c : cases) {
    // The splash is reset per case, so a preview started by one case cannot satisfy the next.
    Engine.GameInterface.Splash = T_Frame_Zastavka{};
    RunCommand(c.command);
    EXPECT_EQ(Engine.GameInterface.Splash.LevelName, c.level) << c.command;
    EXPECT_EQ(Engine.GameInterface.Splash.Running, *c.level != 0) << c.command;
    if (*c.level) {
      EXPECT_EQ(Engine.GameInterface.Splash.FramesEnd, 3) << c.command;  // the pair and its repeat
    }
    EXPECT_FALSE(Engine.Menu.Active) << c.command;
    EXPECT_EQ(closed, T_Exit_Kind::None) << c.command;
  }
}
