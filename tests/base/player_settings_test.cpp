// The player's settings file: written whole, read back the same; damaged
// files give the defaults for what they lack and one log line; this run's
// overrides are never saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/core/log.h"
#include "base/player_settings.h"
#include "commands/game_state.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder named by process id. The log sink keeps only lines that contain
// "SETTINGS", so the tests can count settings messages.
class PlayerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("player_settings_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The sink captures this, and TearDown clears it before the fixture is destroyed.
    platform::SetLogSink([this](std::string_view line) {
      if (line.find("SETTINGS") != std::string_view::npos) logged_.emplace_back(line);
    });
  }
  void TearDown() override {
    platform::SetLogSink({});
    // One test leaves the folder read-only. Owner rights are restored first, or remove_all could
    // fail.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
    ResetGameState();
  }
  // Binary mode writes the bytes as given, including NULs and CR.
  void Write(const std::string& bytes) { std::ofstream(folder_ / kSettingsFileName, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream in(folder_ / kSettingsFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_;
  std::vector<std::string> logged_;
};

// Returns settings that differ from the defaults in many fields, including two key bindings, so a
// round trip that dropped a field would be caught.
T_Player_Settings Changed() {
  T_Player_Settings s;
  s.WindowWidth = 1024;
  s.WindowHeight = 768;
  s.FullScreen = false;
  s.Shadows = T_Shadow_Choice::Off;
  s.MotionBlur = false;
  s.RenderScale = 50;
  s.VSync = true;
  s.MusicVolume = 30;
  s.EffectsVolume = 0;
  s.MouseSensitivity = 150;
  s.InvertMouse = true;
  s.Keys[static_cast<size_t>(T_Key_Action::Forward)] = platform::Key::Up;
  s.Keys[static_cast<size_t>(T_Key_Action::Weapon4)] = platform::Key::F;
  return s;
}

}  // namespace

TEST_F(PlayerSettingsTest, EverySettingSurvivesTheFileAndAStart) {
  const T_Player_Settings changed = Changed();
  T_Player_Settings read;
  std::vector<std::string> problems;
  // A round trip through the text alone, with no file involved.
  ParseSettingsText(SettingsText(changed), read, problems);
  // gtest streams the message only when the check fails, so front() is never called on an empty
  // vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(read, changed);

  // Through the file: a change is written at once and a new start reads it.
  LoadPlayerSettings(folder_, {});
  EXPECT_EQ(PlayerSettings, T_Player_Settings{});
  ChangePlayerSettings([&](T_Player_Settings& s) { s = changed; });
  // Clearing the values in memory before reloading proves that the reloaded values came from the
  // file ChangePlayerSettings wrote.
  PlayerSettings = {};
  LoadPlayerSettings(folder_, {});
  EXPECT_EQ(PlayerSettings, changed);
  EXPECT_TRUE(logged_.empty()) << logged_.front();
}

TEST_F(PlayerSettingsTest, DamagedFilesGiveTheDefaultsForWhatTheyLackAndOneLogLine) {
  // The noise string holds NULs, so its length of 20 is given explicitly. Splitting the literal
  // after "\x7f" keeps the following E from being read as part of that hex escape.
  struct Case {
    const char* name;
    std::string content;  // the file's bytes
    const char* logged;   // in the one log line
    int renderScale;      // what the good lines (if any) set
    int musicVolume;
  } cases[] = {
      {"empty", "", "empty", 100, 100},
      {"binary noise", std::string("\x7f" "ELF\x02\x01\x01\0\0\xff\xfe\n\x89PNG\r\n\x1a\n", 20), "not a setting", 100, 100},
      {"unknown keys beside good ones", "render_scale = 75\nlevel = 9\nmusic_volume = 40\ncolour = blue\n", "not a setting",
       75, 40},
      {"values out of range", "render_scale = 30\nmusic_volume = 105\nwindow = 10x10\nkey_jump = Escape\neffects_volume = 20\n",
       "does not take", 100, 100},
      {"a line without a value", "render_scale\nmusic_volume = 60\n", "render_scale", 100, 60},
  };
  // Every case writes over the same file before loading it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logged_.clear();
    Write(c.content);
    LoadPlayerSettings(folder_, {});
    EXPECT_EQ(PlayerSettings.RenderScale, c.renderScale);
    EXPECT_EQ(PlayerSettings.MusicVolume, c.musicVolume);
    // No case touches the key bindings; the key_jump = Escape line is rejected.
    EXPECT_EQ(PlayerSettings.Keys, T_Player_Settings::DefaultKeys());
    // Exactly one log line per damaged file, however many bad lines it has.
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(c.logged), std::string::npos) << logged_[0];
  }
  // The good line among the bad ones of the out-of-range case was kept.
  Write("render_scale = 30\neffects_volume = 20\n");
  LoadPlayerSettings(folder_, {});
  EXPECT_EQ(PlayerSettings.EffectsVolume, 20);
}

TEST_F(PlayerSettingsTest, AFolderInPlaceOfTheFileGivesTheDefaultsAndCannotBeSavedOver) {
  // A folder, with something inside it, takes the settings file's name, so it can be neither read
  // nor replaced.
  fs::create_directories(folder_ / kSettingsFileName / "inside");
  LoadPlayerSettings(folder_, {});
  EXPECT_EQ(PlayerSettings, T_Player_Settings{});
  ASSERT_EQ(logged_.size(), 1u);
  logged_.clear();
  ChangePlayerSettings([](T_Player_Settings& s) { s.RenderScale = 50; });
  // A failed save still changes the settings in memory.
  EXPECT_EQ(PlayerSettings.RenderScale, 50);  // in force for this run all the same
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_NE(logged_[0].find("cannot save"), std::string::npos) << logged_[0];
  // The failed save did not remove or replace the folder.
  EXPECT_TRUE(fs::is_directory(folder_ / kSettingsFileName / "inside"));
}

TEST_F(PlayerSettingsTest, AFolderThatCannotBeWrittenKeepsTheOldFileWhole) {
  LoadPlayerSettings(folder_, {});
  ChangePlayerSettings([](T_Player_Settings& s) { s.MusicVolume = 70; });
  const std::string before = Read();
  ASSERT_NE(before.find("music_volume = 70"), std::string::npos);
  // With read and execute rights only, no new file can be made in the folder. A user who can still
  // write there, such as root, cannot test this, so the test is skipped.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(folder_.string().c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders (root)";
  logged_.clear();
  // The change applies in memory, but the save reports false. The file is then compared byte for
  // byte with its earlier content, so the failed save did not alter it.
  EXPECT_FALSE([] {
    ChangePlayerSettings([](T_Player_Settings& s) { s.MusicVolume = 10; });
    return SavePlayerSettings();
  }());
  EXPECT_EQ(PlayerSettings.MusicVolume, 10);
  EXPECT_EQ(Read(), before);
  EXPECT_FALSE(logged_.empty());
}

TEST_F(PlayerSettingsTest, ASettingsFolderThatIsAFileKeepsNothingAndSaysSo) {
  std::ofstream(folder_ / "not-a-folder") << "x";
  // The settings folder path names a regular file, so every save must fail and log.
  LoadPlayerSettings(folder_ / "not-a-folder", {});
  EXPECT_FALSE(SavePlayerSettings());
  EXPECT_FALSE(logged_.empty());
}

TEST_F(PlayerSettingsTest, ThisRunsOverridesAreInForceButNeverSaved) {
  Write("render_scale = 75\nmusic_volume = 40\n");
  // Overrides given as key=value apply to PlayerSettings for this run only. SavedPlayerSettings
  // still holds the file's values.
  LoadPlayerSettings(folder_, {"render_scale=50", "shadows=off"});
  EXPECT_EQ(PlayerSettings.RenderScale, 50);
  EXPECT_EQ(PlayerSettings.Shadows, T_Shadow_Choice::Off);
  EXPECT_EQ(SavedPlayerSettings().RenderScale, 75);
  ChangePlayerSettings([](T_Player_Settings& s) { s.MusicVolume = 90; });
  // After a change the file holds the saved 75, the default "ask" for shadows and the new 90, and
  // not the overrides.
  const std::string text = Read();
  EXPECT_NE(text.find("render_scale = 75"), std::string::npos) << text;
  EXPECT_NE(text.find("shadows = ask"), std::string::npos) << text;
  EXPECT_NE(text.find("music_volume = 90"), std::string::npos) << text;

  // An override throws if its value is not accepted (33), its key is unknown, or it has no "=".
  for (const char* bad : {"render_scale=33", "nonsense=1", "render_scale"})
    EXPECT_THROW(LoadPlayerSettings(folder_, {bad}), std::invalid_argument) << bad;
}

TEST_F(PlayerSettingsTest, TheSettingsFolderComesFromTheOptionThenTheEnvironment) {
  std::vector<std::string> args = {"--frames", "5", "--settings-dir", "/somewhere", "--headless"};
  // The option and its value are removed from args.
  EXPECT_EQ(SettingsFolder(args), fs::path("/somewhere"));
  EXPECT_EQ(args, (std::vector<std::string>{"--frames", "5", "--headless"}));
  ::setenv("GAME_SETTINGS_DIR", folder_.string().c_str(), 1);
  EXPECT_EQ(SettingsFolder(args), folder_);
  args.push_back("--settings-dir");
  // The option with no value after it throws.
  EXPECT_THROW(SettingsFolder(args), std::invalid_argument);
}
