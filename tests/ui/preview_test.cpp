// The level preview's course: frames on a 14 s timer with a beep each, a
// click cutting a frame short, the console hand-over at the end, and a level
// without preview frames.
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/game_state.h"
#include "interface_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/window/input.h"

namespace {

// The frame time of 24 ms. It is handed to the engine as Engine.FrameTime and added to the test's
// own clock on each Frame.
constexpr float kDt = 0.024f;

// Kept at namespace scope because the captureless lambda set as CloseMainWindow can only reach a
// global. SetUp resets it for each test.
T_Exit_Kind closedWith = T_Exit_Kind::None;

class PreviewTest : public InterfaceFolder {
 protected:
  void SetUp() override {
    InterfaceFolder::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // the beeps need no sound card
    platform::UseVirtualClock(true);
    platform::SetLogSink([this](std::string_view line) {
      // Each beep line in the log records the test's clock and the picture shown at that moment,
      // so timing and order can be checked afterwards.
      if (line.find("SOUND: beep") != std::string_view::npos) beeps.push_back({time, gi.ShownPicture});
    });
    closedWith = T_Exit_Kind::None;
    // The console lines that the hand-over rewrites: the first and second entries change, and the
    // later ones must stay.
    CommandHost.Memo = &memo;
    CommandHost.CloseMainWindow = [](T_Exit_Kind kind) { closedWith = kind; };
    Engine.FrameTime = kDt;
    Engine.Paused = false;
    // The preview starts with the menu showing, as it is after a level is chosen.
    Engine.Menu.Active = true;
    hero.CurrentWeapon = 1;
  }
  void TearDown() override {
    // Releases the mouse button in case a test fails while holding it, so the next test does not
    // start with it held.
    platform::SetKeyHeld(platform::Key::MouseLeft, false);
    platform::SetLogSink({});
    ResetGameState();
    platform::UseVirtualClock(false);
    InterfaceFolder::TearDown();
  }

  // As the level choice does it: up to eleven pairs, then the repeat.
  void ChooseLevel(int pairs, int missingOverlay = 0) {
    // The k-th picture gets blue channel k, so each frame's file differs. With missingOverlay at 0
    // no overlay is skipped, since k starts at 1.
    for (int k = 1; k <= pairs; ++k) {
      WritePicture(folder / "Levels/2/0" / (std::to_string(k) + "вид.jpg"), 10, 10, static_cast<std::uint8_t>(k));
      if (k != missingOverlay) WritePicture(folder / "Levels/2/0" / ("т" + std::to_string(k) + ".JPG"), 0, 0, 0);
    }
    StartSplash(gi, "LEVEL2");
    // Eleven pairs are always added, whatever number of files exist. The test at 509 expects pairs
    // whose files are missing to be dropped.
    for (int k = 1; k <= 11; ++k)
      AddSplashFrame(gi, "Levels\\2\\0\\" + std::to_string(k) + "вид.jpg", "Levels\\2\\0\\т" + std::to_string(k) + ".JPG");
    RepeatLastSplashFrame(gi);
  }

  // One frame as the loop makes it: presses since the last one are read first.
  void Frame() {
    // The update runs before BeginInputFrame, so a key a test sets between frames is seen by this
    // update and then cleared.
    UpdateInterface(gi, Play(), &font, hero, 1280, 1024, menuRoot);
    platform::BeginInputFrame();
    time += kDt;
  }

  struct Beep {
    double time;
    std::string picture;
  };
  std::vector<Beep> beeps;
  std::vector<std::string> memo{"0", "ГЛАВНОЕ МЕНЮ", "extra line"};
  double time = 0;
};

std::string Picture(int k) { return "Levels\\2\\0\\" + std::to_string(k) + "вид.jpg"; }

TEST_F(PreviewTest, ThreeFramePairsPlayInTurnAndHandOverToTheLevel) {
  ChooseLevel(3);
  ASSERT_TRUE(gi.Splash.Running);
  // With the case at 511 (two frames plus the repeat give 4), this shows FramesEnd is one more
  // than the number of pictures queued.
  EXPECT_EQ(gi.Splash.FramesEnd, 5) << "three frames and the repeat of the last";

  Frame();
  EXPECT_TRUE(gi.SplashBorder->Visible()) << "frame 1 at once, over the menu";
  EXPECT_EQ(gi.ShownPicture, Picture(1));
  EXPECT_TRUE(Engine.Menu.Active);

  while (gi.Splash.Running && time < 100) Frame();

  // One beep each for frames 1, 2, 3 and the repeated 3, expected at 14, 28, 42 and 56 s.
  ASSERT_EQ(beeps.size(), 4u);
  const std::string expected[] = {Picture(1), Picture(2), Picture(3), Picture(3)};
  for (std::size_t i = 0; i < 4; ++i) {
    // Two frames of tolerance, because a beep can only land on a frame boundary.
    EXPECT_NEAR(beeps[i].time, 14.0 * static_cast<double>(i + 1), 2 * kDt) << "beep " << i;
    EXPECT_EQ(beeps[i].picture, expected[i]) << "beep " << i;
  }
  EXPECT_EQ(closedWith, T_Exit_Kind::Restart);
  // The hand-over puts "1" and the level name in the first two lines and keeps the third as it
  // was.
  EXPECT_EQ(memo, (std::vector<std::string>{"1", "LEVEL2", "extra line"}));
  EXPECT_EQ(platform::ReadTextLines("Console"), memo);
  EXPECT_FALSE(gi.Splash.Running);
  EXPECT_FALSE(Engine.Paused);
  EXPECT_FALSE(Engine.Menu.Active);
  EXPECT_FALSE(gi.SplashBorder->Visible());
}

TEST_F(PreviewTest, WhileFramesShowTheGameIsPausedAndTheHudHidden) {
  ChooseLevel(2);
  while (beeps.empty()) Frame();
  EXPECT_TRUE(Engine.Paused);
  EXPECT_FALSE(Engine.Menu.Active);
  EXPECT_FALSE(gi.HealthIcon->Visible());
  EXPECT_TRUE(gi.SplashPicture->Visible());
  EXPECT_EQ(closedWith, T_Exit_Kind::None);
}

TEST_F(PreviewTest, AClickBringsTheNextFrameAfterAThirdOfASecond) {
  ChooseLevel(3);
  while (beeps.empty()) Frame();  // frame 1 is up, the game paused
  const double shown = time;
  // This is the virtual clock, so the 350 ms wait after a click is measured exactly rather than
  // slept.
  const double clock = platform::ClockSeconds();
  platform::SetKeyHeld(platform::Key::MouseLeft, true);
  Frame();
  platform::SetKeyHeld(platform::Key::MouseLeft, false);
  EXPECT_NEAR(platform::ClockSeconds() - clock, 0.35, 1e-6) << "the click waits 350 ms";
  ASSERT_EQ(beeps.size(), 2u) << "the click beeps";
  while (beeps.size() < 3) Frame();
  // Expected: about one frame plus 0.3 s from the first beep to the next frame's beep, far short
  // of 14 s.
  EXPECT_NEAR(beeps[2].time - shown, kDt + 0.3, 2 * kDt);
  EXPECT_EQ(beeps[2].picture, Picture(2));
}

TEST_F(PreviewTest, HoldingTheButtonKeepsTheCurrentFrame) {
  ChooseLevel(3);
  while (beeps.empty()) Frame();
  platform::SetKeyHeld(platform::Key::MouseLeft, true);
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(gi.ShownPicture, Picture(1));
  // 101 beeps: the first one, plus one for each of the 100 frames with the button held.
  EXPECT_EQ(beeps.size(), 101u) << "one beep a frame while held";
}

TEST_F(PreviewTest, PairsWithAMissingFileAreLeftOut) {
  ChooseLevel(3, /*missingOverlay=*/2);
  EXPECT_EQ(gi.Splash.FramesEnd, 4);
  EXPECT_EQ(gi.Splash.Pictures[2], Picture(3));
  EXPECT_EQ(gi.Splash.Pictures[3], Picture(3));
}

TEST_F(PreviewTest, ALevelWithoutPreviewFramesStaysInTheMenu) {
  ChooseLevel(0);
  EXPECT_FALSE(gi.Splash.Running);
  // 1000 frames are 24 s, well past the 14 s at which a first frame would beep.
  for (int i = 0; i < 1000; ++i) Frame();
  EXPECT_TRUE(beeps.empty());
  EXPECT_EQ(closedWith, T_Exit_Kind::None);
  EXPECT_EQ(memo[0], "0");
  EXPECT_FALSE(platform::FileExists("Console"));
  EXPECT_TRUE(Engine.Menu.Active);
  EXPECT_FALSE(Engine.Paused);
  EXPECT_FALSE(gi.SplashBorder->Visible());
}

// A full disk: the hand-over happens once, reported once, the old console kept.
TEST_F(PreviewTest, AConsoleThatCannotBeSavedStillHandsOver) {
  platform::WriteTextLines("Console", {"1", "ГЛАВНОЕ МЕНЮ"});
  // A folder at the temporary name the save writes to, which uses the process id, makes that write
  // fail.
  fs::create_directory("Console.tmp-" + std::to_string(::getpid()));  // nothing can be written beside it
  int reports = 0;
  platform::SetLogSink([&](std::string_view line) {
    if (line.find("cannot save the console file") != std::string_view::npos) ++reports;
  });
  ChooseLevel(1);
  while (gi.Splash.Running && time < 100) Frame();
  // 100 more frames (2.4 s) after the preview stops, to show the failure is reported only once.
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(closedWith, T_Exit_Kind::Restart);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(gi.Splash.Running);
  EXPECT_EQ(platform::ReadTextLines("Console"), (std::vector<std::string>{"1", "ГЛАВНОЕ МЕНЮ"}));
}

TEST_F(PreviewTest, ANewPictureFadesInFromTransparent) {
  ChooseLevel(1);
  Frame();
  const platform::Material& m = MaterialOf(gi.SplashPicture);
  // On its first frame the new picture starts almost fully transparent.
  EXPECT_NEAR(m.diffuse.a, 0.001f, 1e-6);
  // 2000 frames are 48 s, long enough for the fade to end at full opacity.
  for (int i = 0; i < 2000; ++i) Frame();
  EXPECT_EQ(m.diffuse.a, 1.0f);
}

}  // namespace
