// Headless games: the start-up, the console file, the menus and level loading.
#include <gtest/gtest.h>

#include "e2e_support.h"

using e2e::RunHeadless;

namespace {

// Frames after which the start-up (0.5 s at 0.02 s a frame) has run.
constexpr long kStarted = 40;

struct Click {
  float x, y;  // design pixels of the hot spot's centre
};

// Moves the cursor over each hot spot in turn and clicks it, a few frames apart.
std::vector<std::string> ClickThrough(const std::vector<Click>& clicks) {
  std::vector<std::string> input;
  long frame = kStarted;
  float x = 0, y = 0;
  for (const auto& c : clicks) {
    const float tx = e2e::DesignToScreenX(c.x), ty = e2e::DesignToScreenY(c.y);
    frame = e2e::MoveMenuCursor(input, frame, x, y, tx, ty);
    x = tx;
    y = ty;
    input.push_back(std::to_string(frame + 2) + " click");
    frame += 30;
  }
  return input;
}

}  // namespace

TEST(Spine, MainMenuAtStartAndEscapeTogglesIt) {
  const auto folder = e2e::FreshGameFolder("menu");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  auto run = RunHeadless(folder, {"--frames", "60"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.State("ready"), "1");
  EXPECT_EQ(run.State("menu"), "1");
  EXPECT_EQ(run.State("paused"), "1");
  EXPECT_EQ(run.State("page"), "Menu_ГЛАВНОЕ");  // the page name holds a blank

  // Escape leaves the menu, a second press brings it back (300 ms apart).
  run = RunHeadless(folder, {"--frames", "70"}, {"50 tap Escape"});
  EXPECT_EQ(run.State("menu"), "0") << run.output;
  EXPECT_EQ(run.State("paused"), "0");
  run = RunHeadless(folder, {"--frames", "110"}, {"50 tap Escape", "90 tap Escape"});
  EXPECT_EQ(run.State("menu"), "1") << run.output;
}

TEST(Spine, ClicksChangePagesAndExitWritesTheConsole) {
  const auto folder = e2e::FreshGameFolder("exit");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ", "kept line"});
  // Main menu: "ВЫХОД" (80..420 x 590..650) opens the confirmation page, whose
  // "ВЫХОД=ДА" (480..860 x 380..440) ends the game.
  const auto run = RunHeadless(folder, {"--frames", "400"}, ClickThrough({{250, 620}, {670, 410}}));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("MENU: page Menu_ВЫХОД.Menu_Save")) << run.output;
  EXPECT_EQ(e2e::ReadConsole(folder), (std::vector<std::string>{"0", "Exit Game!", "kept line"}));
}

// On a hand-over start; a start by the player opens the main menu instead (menu_path_test).
TEST(Spine, FirstConsoleLineZeroEndsAtOnce) {
  const auto folder = e2e::FreshGameFolder("zero");
  e2e::WriteConsole(folder, {"0", "LEVEL1"});
  const auto run = RunHeadless(folder, {"--frames", "1000", "--handover"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.State("ready"), "0");
  EXPECT_EQ(e2e::ReadConsole(folder), (std::vector<std::string>{"0", "Exit Game!"}));
}

TEST(Spine, MissingAssetListShowsTheErrorBoxAndTheGameGoesOn) {
  const auto folder = e2e::FreshGameFolder("noassets");
  std::filesystem::remove(folder / "1-Game-1.7z");  // nothing brings the list or the pages back
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  const auto run = RunHeadless(folder, {"--frames", "60"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("[Ошибки!!!] Ошибки!!!")) << run.output;
  EXPECT_EQ(run.State("ready"), "1");
}

TEST(Spine, LevelNameLoadsItsSceneFromTheArchiveAndDeletesTheFiles) {
  const auto folder = e2e::FreshGameFolder("level2");
  e2e::WriteConsole(folder, {"1", "LEVEL2"});
  const auto run = RunHeadless(folder, {"--frames", "40", "--answer-dialogs", "cancel"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("LEVEL: loaded Levels\\2\\Level.3DS")) << run.output;
  EXPECT_EQ(run.State("level"), "Levels\\2\\");
  EXPECT_FALSE(std::filesystem::exists(folder / "Levels" / "2" / "Level.3DS"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Levels" / "2" / "Levels.Script"));
}

TEST(Spine, BadOptionsAndBadInputScriptsAreRefused) {
  const auto folder = e2e::FreshGameFolder("options");
  EXPECT_EQ(RunHeadless(folder, {"--no-such-option"}).exitCode, 2);
  const auto run = RunHeadless(folder, {"--frames", "5"}, {"3 jump W"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.Logged("line 1: unknown action 'jump'")) << run.output;
}
