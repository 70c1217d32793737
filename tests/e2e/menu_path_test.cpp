// A new player's way through the menus: "Играть" from every kind of start,
// quitting and starting again, a level that fails to load, a broken main
// archive, the editor's page, short clicks and key names.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>

#include "e2e_support.h"
#include "platform/core/files.h"

using e2e::RunHeadless;

namespace {

constexpr long kStarted = 40;  // the start-up (0.5 s at 0.02 s a frame) has run

// Main menu hot spots, design pixels of their centres.
constexpr float kPlayX = 250, kPlayY = 220;      // "ИГРАТЬ"
constexpr float kResumeX = 250, kResumeY = 300;  // "В=ИГРУ"
constexpr float kExitX = 250, kExitY = 620;      // "ВЫХОД"
constexpr float kYesX = 670, kYesY = 410;        // "ВЫХОД=ДА" on the exit page

using Cursor = e2e::MenuCursor;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

void Overwrite(const e2e::fs::path& file, const std::string& content) { std::ofstream(file, std::ios::binary) << content; }

}  // namespace

// "ИГРАТЬ" loads level 1 with a hero whatever the start was: after the
// default start (whose "LEVEL1" deleted the unpacked files) and after a start
// into the main menu (which made no world).
TEST(MenuPath, PlayGivesLevelOneWithAHeroAfterEveryKindOfStart) {
  // The demo folder also holds level 1's files unpacked: "Играть" uses files
  // that are there and keeps them, and unpacks (then deletes) absent ones.
  struct Case {
    const char* name;
    const char* start;
    bool escapeFirst;
    bool removeFiles;
    bool filesAfter;
  };
  for (const Case& c : {Case{"after LEVEL1", "LEVEL1", true, false, false},
                        Case{"after the main menu", "ГЛАВНОЕ МЕНЮ", false, false, true},
                        Case{"after the main menu, nothing unpacked", "ГЛАВНОЕ МЕНЮ", false, true, false},
                        Case{"after LEVEL2", "LEVEL2", true, false, true}}) {
    SCOPED_TRACE(c.name);
    const auto folder = e2e::FreshGameFolder("play");
    e2e::WriteConsole(folder, {"1", c.start});
    if (c.removeFiles)
      for (const char* f : {"Level.3DS", "Levels.Script"}) e2e::fs::remove(folder / "Levels" / "1" / f);
    std::vector<std::string> input;
    long frame = kStarted + 20;
    if (c.escapeFirst) input.push_back(std::to_string(frame++) + " tap Escape");
    Cursor cursor;
    frame = cursor.ClickAt(input, frame, kPlayX, kPlayY);
    // Then walk forward for a second: the hero moves.
    input.push_back(std::to_string(frame) + " down W");
    input.push_back(std::to_string(frame + 50) + " up W");
    const auto run = RunHeadless(folder, {"--frames", std::to_string(frame + 60), "--answer-dialogs", "cancel"}, input);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Logged("file not found")) << run.output;
    EXPECT_FALSE(run.Logged("ERROR")) << run.output;
    EXPECT_EQ(run.State("level"), "Levels\\1\\") << run.output;
    EXPECT_EQ(run.State("menu"), "0");
    EXPECT_EQ(run.State("paused"), "0");
    EXPECT_EQ(run.State("health"), "100") << run.output;
    EXPECT_EQ(run.State("weapon"), "1");
    EXPECT_NE(run.State("hero"), "0.0,0.0,0.0");
    EXPECT_EQ(Count(run.output, "WORLD: hero"), 0u);  // no complaint about a missing hero
    EXPECT_TRUE(run.Logged("LEVEL: loaded Levels\\1\\Level.3DS")) << run.output;
    EXPECT_EQ(e2e::fs::exists(folder / "Levels" / "1" / "Level.3DS"), c.filesAfter);
  }
}

// A quit writes "0"; the player's next start opens the main menu, while a
// hand-over start (the launcher's, after exit code 3) still ends at once.
TEST(MenuPath, AStartAfterAQuitOpensTheMainMenuUnlessItIsAHandOver) {
  const auto folder = e2e::FreshGameFolder("quit");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ", "kept line"});
  std::vector<std::string> input;
  Cursor cursor;
  long frame = cursor.ClickAt(input, kStarted, kExitX, kExitY);
  cursor.ClickAt(input, frame, kYesX, kYesY);
  auto run = RunHeadless(folder, {"--frames", "400"}, input);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(e2e::ReadConsole(folder), (std::vector<std::string>{"0", "Exit Game!", "kept line"}));

  run = RunHeadless(folder, {"--frames", "60"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.State("ready"), "1") << run.output;
  EXPECT_EQ(run.State("menu"), "1");
  EXPECT_EQ(run.State("page"), "Menu_ГЛАВНОЕ");
  // The file keeps its lines: the menu start is not written down.
  EXPECT_EQ(e2e::ReadConsole(folder), (std::vector<std::string>{"0", "Exit Game!", "kept line"}));

  run = RunHeadless(folder, {"--frames", "60", "--handover"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.State("ready"), "0") << run.output;
}

// A level whose archive is broken: the error is told once, the current folder
// goes back to the game folder, the player lands in the main menu, whose
// pages and the hero's weapons still load.
TEST(MenuPath, ALevelThatFailsToLoadLandsInTheMainMenu) {
  const auto folder = e2e::FreshGameFolder("badlevel");
  Overwrite(folder / "Levels" / "1.7z", "not an archive");

  // At start-up: the loading screen goes, the menu comes, and its pages work.
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  std::vector<std::string> input;
  Cursor cursor;
  long frame = cursor.ClickAt(input, kStarted + 20, kExitX, kExitY);
  cursor.ClickAt(input, frame, kYesX, kYesY);
  auto run = RunHeadless(folder, {"--frames", "400", "--answer-dialogs", "cancel"}, input);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "ERROR: level Levels\\1\\Level.3DS"), 1u) << run.output;
  EXPECT_EQ(Count(run.output, "Уровень не загружен"), 1u) << run.output;
  EXPECT_FALSE(run.Logged("Ошибки!!!")) << run.output;
  EXPECT_TRUE(run.Logged("MENU: page Menu_ВЫХОД.Menu_Save")) << run.output;
  EXPECT_EQ(e2e::ReadConsole(folder)[0], "0");

  // From a running level: "Играть" fails, "Продолжить" goes back to level 2,
  // and the rifle (key 2) still finds its model and its icon.
  e2e::WriteConsole(folder, {"1", "LEVEL2"});
  input.clear();
  cursor = {};
  frame = kStarted + 20;
  input.push_back(std::to_string(frame++) + " tap Escape");
  frame = cursor.ClickAt(input, frame, kPlayX, kPlayY);
  frame = cursor.ClickAt(input, frame, kResumeX, kResumeY);
  input.push_back(std::to_string(frame + 20) + " tap D2");
  run = RunHeadless(folder, {"--frames", std::to_string(frame + 60), "--answer-dialogs", "cancel"}, input);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "ERROR: level Levels\\1\\Level.3DS"), 1u) << run.output;
  // The error's log line and its box name the archive as the cause.
  EXPECT_EQ(Count(run.output, "the level archive Levels/1.7z could not be unpacked"), 2u) << run.output;
  EXPECT_FALSE(run.Logged("Weapon")) << run.output;
  EXPECT_FALSE(run.Logged("Ошибки!!!")) << run.output;
  EXPECT_EQ(run.State("menu"), "0") << run.output;
  EXPECT_EQ(run.State("weapon"), "2");
  EXPECT_EQ(run.State("level"), "Levels\\2\\");
}

// A wrong password or a broken main archive keeps the menu pages of the last
// start; a page saved with the editor survives a start.
TEST(MenuPath, AFailedUnpackKeepsTheMenusAndTheEditorPageSurvives) {
  const auto folder = e2e::FreshGameFolder("pages");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  ASSERT_EQ(RunHeadless(folder, {"--frames", "45"}).exitCode, 0);  // unpacks the pages
  const std::vector<std::string> editorPage{"Menus\\проба.jpg", "1024|768|", "0|АВТОРЫ|10|10|100|100|"};
  platform::WriteTextLines((folder / "Menu_test.Menu_Save").string(), editorPage);

  Overwrite(folder / "password.txt", "wrong password\n");
  auto run = RunHeadless(folder, {"--frames", "60", "--archive-password-file", (folder / "password.txt").string()});
  EXPECT_TRUE(run.Logged("1-Game-1.7z: not unpacked: wrong password")) << run.output;
  EXPECT_FALSE(run.Logged("Ошибки!!!")) << run.output;
  EXPECT_EQ(run.State("page"), "Menu_ГЛАВНОЕ");

  Overwrite(folder / "1-Game-1.7z", "broken");
  run = RunHeadless(folder, {"--frames", "60"});
  EXPECT_FALSE(run.Logged("Ошибки!!!")) << run.output;
  EXPECT_TRUE(e2e::fs::exists(folder / "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save"));
  EXPECT_EQ(platform::ReadTextLines((folder / "Menu_test.Menu_Save").string()), editorPage);
}

TEST(MenuPath, TheEditorPageSurvivesASuccessfulUnpack) {
  const auto folder = e2e::FreshGameFolder("editorpage");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  const std::vector<std::string> editorPage{"Menus\\проба.jpg", "1024|768|", "0|АВТОРЫ|10|10|100|100|"};
  platform::WriteTextLines((folder / "Menu_test.Menu_Save").string(), editorPage);
  // F1+F2 into the editor, F6 loads the saved page.
  const auto run = RunHeadless(folder, {"--frames", "80"},
                               {"50 down F1", "50 down F2", "52 up F1", "52 up F2", "60 tap F6"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("ARCHIVE: unpacked")) << run.output;
  EXPECT_EQ(platform::ReadTextLines((folder / "Menu_test.Menu_Save").string()), editorPage);
  EXPECT_TRUE(run.Logged("MENU: page Menu_test.Menu_Save (1 items)")) << run.output;
}

// The editor switches once per press of F1 + F2, however long they are held.
TEST(MenuPath, HoldingF1AndF2SwitchesTheEditorOnce) {
  const auto folder = e2e::FreshGameFolder("editor");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  for (int held : {1, 2, 7, 30}) {
    SCOPED_TRACE(held);
    // In the editor a click adds no command; F8 clears the page. Out of it,
    // F8 does nothing and the page keeps its six items.
    const auto run = RunHeadless(folder, {"--frames", "120"},
                                 {"50 down F1", "50 down F2", std::to_string(50 + held) + " up F1",
                                  std::to_string(50 + held) + " up F2", "100 tap F8", "101 tap F5"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto saved = platform::ReadTextLines((folder / "Menu_test.Menu_Save").string());
    EXPECT_EQ(saved.size(), 2u) << "the editor was not on: F8 and F5 did nothing";
    e2e::fs::remove(folder / "Menu_test.Menu_Save");
  }
}

// A click or a key tap whose press and release both fall between two frames
// is still seen; key names "2" and "D2" are the same key.
TEST(MenuPath, ClicksAndTapsShorterThanAFrameCountAndDigitKeysHaveBothNames) {
  const auto folder = e2e::FreshGameFolder("taps");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  std::vector<std::string> input;
  long frame = e2e::MoveMenuCursor(input, kStarted, 0, 0, e2e::DesignToScreenX(kExitX), e2e::DesignToScreenY(kExitY));
  input.push_back(std::to_string(frame + 2) + " down MouseLeft");
  input.push_back(std::to_string(frame + 2) + " up MouseLeft");
  auto run = RunHeadless(folder, {"--frames", std::to_string(frame + 10)}, input);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("MENU: page Menu_ВЫХОД.Menu_Save")) << run.output;

  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  for (const char* name : {"2", "D2", "d2"}) {
    SCOPED_TRACE(name);
    run = RunHeadless(folder, {"--frames", "80", "--answer-dialogs", "cancel"},
                      {std::string("70 down ") + name, std::string("70 up ") + name});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.State("weapon"), "2") << run.output;
  }
}

// The point that selects is the cursor's tip: a click with the tip just
// inside a hot spot's corner runs it, just outside does not.
TEST(MenuPath, AClickSelectsAtTheCursorsTip) {
  const auto folder = e2e::FreshGameFolder("tip");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  // "ВЫХОД": design 80..420 x 590..650, its top left corner on screen.
  const float cornerX = e2e::DesignToScreenX(80), cornerY = e2e::DesignToScreenY(590);
  for (const auto& [dx, dy, hit] : {std::tuple{2.0f, 2.0f, true}, std::tuple{-3.0f, 2.0f, false},
                                    std::tuple{2.0f, -3.0f, false}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    std::vector<std::string> input;
    const long frame = e2e::MoveMenuCursor(input, kStarted, 0, 0, std::round(cornerX + dx), std::round(cornerY + dy));
    input.push_back(std::to_string(frame + 2) + " click");
    const auto run = RunHeadless(folder, {"--frames", std::to_string(frame + 10)}, input);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Logged("MENU: page Menu_ВЫХОД.Menu_Save"), hit) << run.output;
  }
}

// A music file that is not there is reported once, not on every frame (a
// window with sound: the offscreen driver and OpenAL's null device).
TEST(MenuPath, AMissingMusicFileIsReportedOnce) {
  const auto folder = e2e::FreshGameFolder("music");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  e2e::fs::remove(folder / "Sounds" / "Music" / "MusicMenu.wav");
  const auto run = e2e::RunWindowed(folder, {"--frames", "150", "--window", "320x240"});
  if (run.Logged("cannot open the window")) GTEST_SKIP() << "no GL here: " << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  if (run.Logged("no audio device opens")) GTEST_SKIP() << "no audio device here: " << run.output;
  EXPECT_EQ(Count(run.output, "MusicMenu.wav"), 1u) << run.output;
  EXPECT_EQ(Count(run.output, "MUSIC: no file"), 1u) << run.output;
}
