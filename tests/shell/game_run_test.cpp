// The game's run in three calls inside one process: opened headless in a copy
// of the demo game folder, stepped frame by frame through the start-up into
// the main menu, closed; then opened and closed once more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/demo_data.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "shell/app.h"
#include "shell/main_window.h"

namespace {

namespace fs = std::filesystem;

using test_support::BinaryDir;
using test_support::DemoData;

// The game's state outside the run record that points into a closed run's scene.
void ForgetTheGame() {
  GameReady = false;
  ResetGameState();
}

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = DemoData();
    if (data.empty()) GTEST_SKIP() << "no make-gamedata in " << BinaryDir();
    folder = fs::temp_directory_path() / ("game_run_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(data, folder, fs::copy_options::recursive);
    fs::remove(folder / ".made");
    platform::WriteTextLines((folder / "Console").string(), {"1", "ГЛАВНОЕ МЕНЮ"});
    saved = platform::CurrentFolder();
    platform::SetCurrentFolder(folder);
  }
  void TearDown() override {
    if (folder.empty()) return;
    ForgetTheGame();
    platform::UseVirtualClock(false);
    platform::SetCurrentFolder(saved);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::vector<std::string> Args(long frames) const {
    return {"--headless", "--seed", "1", "--frames", std::to_string(frames), "--settings-dir",
            (folder / "player-settings").string()};
  }

  fs::path folder, saved;
};

TEST_F(GameRunTest, OpensStepsFramesIntoTheMenuAndClosesTwiceInOneProcess) {
  T_GameRun run;
  ASSERT_TRUE(OpenGame(run, Args(-1)));
  ASSERT_NE(Form1, nullptr);
  EXPECT_FALSE(GameReady) << "the start-up runs at frame 25";
  EXPECT_EQ(platform::ClockSeconds(), 0.0);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(StepGame(run)) << "frame " << i;
  EXPECT_EQ(run.Frame, 40);
  EXPECT_NEAR(platform::ClockSeconds(), 40 * 0.02, 1e-9) << "each frame lasts 0.02 s of the game's clock";
  EXPECT_TRUE(GameReady);
  EXPECT_TRUE(Engine.Menu.Active);
  EXPECT_EQ(Engine.Menu.PageFile, "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save");
  EXPECT_EQ(CloseGame(run), kExitGameOver);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(run.Parts, nullptr);
  EXPECT_FALSE(StepGame(run)) << "a closed run steps no frame";

  // The same record again, with --frames: the last allowed frame says to stop.
  ForgetTheGame();
  ASSERT_TRUE(OpenGame(run, Args(30)));
  EXPECT_EQ(run.Frame, 0);
  for (int i = 0; i < 29; ++i) ASSERT_TRUE(StepGame(run)) << "frame " << i;
  EXPECT_FALSE(StepGame(run));
  EXPECT_EQ(run.Frame, 30);
  EXPECT_FALSE(StepGame(run));
  EXPECT_EQ(run.Frame, 30) << "no frame past --frames";
  EXPECT_TRUE(GameReady);
  EXPECT_TRUE(Engine.Menu.Active);
  EXPECT_EQ(CloseGame(run), kExitGameOver);
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace
