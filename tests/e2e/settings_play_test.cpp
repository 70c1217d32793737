// The settings pages as a player uses them: clicks on every kind of line
// change the value (the STATE line shows it) and the next start keeps it;
// a key moved to another action walks the hero, under either layout.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "e2e_support.h"

using e2e::RunHeadless;

namespace {

// The frame at which every input script here begins, after the start-up has run.
constexpr long kStarted = 60;

using Cursor = e2e::MenuCursor;

// Returns the frame from which the next step may be scheduled, as Tap does; the same Cursor goes
// to every click of a test, so each click begins where the last one left it.
long ClickAt(std::vector<std::string>& input, Cursor& c, long frame, float designX, float designY) {
  return c.ClickAt(input, frame, designX, designY, 18);
}

// For example, a tap at frame 300 returns 320, so the next step comes 20 frames later.
long Tap(std::vector<std::string>& input, long frame, const std::string& key) {
  input.push_back(std::to_string(frame) + " tap " + key);
  return frame + 20;
}

// Centres of the demo pages' lines, design pixels.
float GraphicsRow(int row) { return 178.0f + 68.0f * static_cast<float>(row); }
// Row 0 is at 167 and row 5 at 167 + 5 × 66 = 497; rows on the graphics page are 68 pixels apart
// instead.
float ControlsRow(int row) { return 167.0f + 66.0f * static_cast<float>(row); }
constexpr float kLineX = 500, kLeftColumnX = 277, kRightColumnX = 747;
constexpr float kPageX = 670;  // "Графика", "Звуки", "Управление" on the settings page
// Rows 0, 1 and 2 give 250, 330 and 410: the graphics, sounds and controls buttons.
float PageY(int row) { return 250.0f + 80.0f * static_cast<float>(row); }

// Splits the "hero" state at commas into numbers, so "1.5,0,-3" gives {1.5, 0, -3}; an empty state
// gives an empty vector, which the size assertions of the callers catch.
std::vector<double> Position(const e2e::GameRun& run) {
  std::vector<double> v;
  std::istringstream in(run.State("hero"));
  for (std::string part; std::getline(in, part, ',');) v.push_back(std::atof(part.c_str()));
  return v;
}

}  // namespace

TEST(SettingsPlay, ClicksOnEveryKindOfLineChangeItAndTheNextStartKeepsIt) {
  const auto folder = e2e::FreshGameFolder("settings_pages");
  const auto settings = folder / "player-settings";
  e2e::fs::create_directories(settings);
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  std::vector<std::string> input;
  Cursor c;
  // Each step is scheduled at the frame the previous step returned, so the whole walk through the
  // pages is one chain of frames.
  long f = ClickAt(input, c, kStarted, 250, 460);  // "Настройки"
  f = ClickAt(input, c, f, kPageX, PageY(0));      // "Графика"
  // Each of the six lines of the graphics page is clicked once, which changes every one of them
  // from its starting value.
  for (int row = 0; row < 6; ++row) f = ClickAt(input, c, f, kLineX, GraphicsRow(row));
  f = Tap(input, f, "Escape");                        // back to "Настройки"
  f = ClickAt(input, c, f, kPageX, PageY(1));         // "Звуки"
  f = ClickAt(input, c, f, kLineX, GraphicsRow(1));
  f = ClickAt(input, c, f, kLineX, GraphicsRow(2));
  // The same line is clicked twice here, so its value moves two steps.
  f = ClickAt(input, c, f, kLineX, GraphicsRow(2));
  f = Tap(input, f, "Escape");
  f = ClickAt(input, c, f, kPageX, PageY(2));  // "Управление"
  f = ClickAt(input, c, f, kLeftColumnX, ControlsRow(0));
  f = Tap(input, f, "Up");                      // "Вперёд" is now the Up arrow
  f = ClickAt(input, c, f, kLeftColumnX, ControlsRow(5));
  f = Tap(input, f, "E");                       // "Прыжок" takes E: "Взять" gets Space
  f = ClickAt(input, c, f, kRightColumnX, ControlsRow(4));
  f = ClickAt(input, c, f, kRightColumnX, ControlsRow(5));
  f = ClickAt(input, c, f, kLeftColumnX, ControlsRow(1));
  f = Tap(input, f, "Escape");                  // the wait is cancelled, the page stays
  // The run lasts 10 frames past the last step, so that tap is handled before the STATE lines are
  // written.
  const auto run = RunHeadless(folder, {"--frames", std::to_string(f + 10), "--settings-dir", settings.string()}, input);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // These are the values the clicks above should leave; the controls page shows a bound key moving
  // the key it replaces to the action it left.
  const std::pair<const char*, const char*> expected[] = {
      {"window", "1366x768"},   {"fullscreen", "on"},       {"shadows", "on"},          {"motion_blur", "off"},
      {"render_scale", "75"},   {"vsync", "on"},            {"music_volume", "0"},      {"effects_volume", "10"},
      {"key_forward", "Up"},    {"key_jump", "E"},          {"key_use", "Space"},       {"key_backward", "S"},
      {"mouse_sensitivity", "150"}, {"invert_mouse", "on"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(run.State(key), value) << key << "\n" << run.output;
  // The Escape only cancelled the wait for a key, so the controls page is still open at the end.
  EXPECT_EQ(run.State("page"), "Menu_УПРАВЛЕНИЕ.Menu_Save");

  // This start has no input, so every value it shows must come from what the first run saved in
  // the settings folder.
  const auto again = RunHeadless(folder, {"--frames", "5", "--settings-dir", settings.string()});
  ASSERT_EQ(again.exitCode, 0) << again.output;
  for (const auto& [key, value] : expected) EXPECT_EQ(again.State(key), value) << key;
  // A setting of one run on the command line is not kept.
  const auto once = RunHeadless(folder, {"--frames", "5", "--settings-dir", settings.string(), "--set", "render_scale=50"});
  // The value given with --set applies to this run alone; the next start without it shows the
  // saved 75 again.
  EXPECT_EQ(once.State("render_scale"), "50");
  const auto after = RunHeadless(folder, {"--frames", "5", "--settings-dir", settings.string()});
  EXPECT_EQ(after.State("render_scale"), "75");
}

TEST(SettingsPlay, AMovedKeyWalksTheHeroAndASwappedKeyKeepsWorking) {
  const auto folder = e2e::FreshGameFolder("settings_keys");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  // The key is held from frame 60 to frame 120 and the run ends 10 frames later, at frame 130.
  const long end = kStarted + 60 + 10;
  auto walk = [&](const std::string& file, const std::vector<std::string>& args, const std::string& down,
                  const std::string& up) {
    // Each settings text and key gets a folder of its own, so no case reads another case's
    // settings; an empty text leaves the usual settings.
    const auto dir = folder / ("settings-" + std::to_string(std::hash<std::string>{}(file + down)));
    e2e::fs::create_directories(dir);
    std::ofstream(dir / "settings.txt") << file;
    std::vector<std::string> all = {"--frames", std::to_string(end), "--settings-dir", dir.string()};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = RunHeadless(folder, all,
                                 {std::to_string(kStarted) + " " + down, std::to_string(kStarted + 60) + " " + up});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return Position(run);
  };
  // F12 walks nowhere, so this is where the hero stands after the same run with no walking key
  // held.
  const auto still = walk("", {}, "down F12", "up F12");
  const auto forward = walk("", {}, "down W", "up W");
  const auto backward = walk("", {}, "down S", "up S");
  ASSERT_EQ(forward.size(), 3u);
  // Only the first and third coordinates count, so a change in the second does not count as
  // walking.
  ASSERT_GT(std::hypot(forward[0] - still[0], forward[2] - still[2]), 100.0) << "the hero did not walk";

  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> args;
    std::string down, up;
    const std::vector<double>* same_as;
  } cases[] = {
      {"forward moved to Up", "key_forward = Up\n", {}, "down Up", "up Up", &forward},
      {"W, left free, does nothing", "key_forward = Up\n", {}, "down W", "up W", &still},
      {"forward and backward swapped: W walks back", "key_forward = S\nkey_backward = W\n", {}, "down W", "up W", &backward},
      {"forward and backward swapped: S walks on", "key_forward = S\nkey_backward = W\n", {}, "down S", "up S", &forward},
      {"the Russian layout types ц on the key", "", {"--layout", "ru"}, "char ц", "charup ц", &forward},
      {"the Russian layout, forward moved to Up", "key_forward = Up\n", {"--layout", "ru"}, "down Up", "up Up", &forward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto at = walk(c.file, c.args, c.down, c.up);
    ASSERT_EQ(at.size(), 3u);
    // Each coordinate must match the earlier run it names to within 0.11.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[static_cast<size_t>(i)], (*c.same_as)[static_cast<size_t>(i)], 0.11);
  }
}

TEST(SettingsPlay, TheMouseSpeedAndItsTurnedRoundAxisSteerTheLook) {
  const auto folder = e2e::FreshGameFolder("settings_mouse");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  // Sends one mouse move at kStarted, runs 10 more frames and returns the "look" state as text.
  auto look = [&](const std::string& file, int dx, int dy) {
    const auto dir = folder / ("settings-" + std::to_string(std::hash<std::string>{}(file)));
    e2e::fs::create_directories(dir);
    std::ofstream(dir / "settings.txt") << file;
    const auto run = RunHeadless(folder, {"--frames", std::to_string(kStarted + 10), "--settings-dir", dir.string()},
                                 {std::to_string(kStarted) + " move " + std::to_string(dx) + " " + std::to_string(dy)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.State("look");
  };
  const std::string still = look("", 0, 0);
  struct Case {
    const char* name;
    std::string file;
    int dx, dy;
    int same_dx, same_dy;  // the move that looks the same at the usual settings
  } cases[] = {
      {"twice as fast", "mouse_sensitivity = 200\n", 60, 0, 120, 0},
      {"half as fast", "mouse_sensitivity = 50\n", 0, 60, 0, 30},
      {"the vertical axis turned round", "invert_mouse = on\n", 0, 40, 0, -40},
      {"turned round, the turn as it was", "invert_mouse = on\n", 60, 0, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string seen = look(c.file, c.dx, c.dy);
    // The move must change the look at all, and must match exactly the move it is paired with at
    // the usual settings; for example, a sensitivity of 200 turns 60 pixels into the look of 120,
    // and 50 turns 60 into 30.
    EXPECT_NE(seen, still);
    EXPECT_EQ(seen, look("", c.same_dx, c.same_dy));
  }
}
