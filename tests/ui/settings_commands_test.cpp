// The settings commands: each kind of line changes its value once a click,
// the key lines wait for a key and swap it, Escape and Alt+Enter.
#include <gtest/gtest.h>
#include <unistd.h>

#include "commands/commands.h"
#include "commands/game_state.h"
#include "ui/settings_commands.h"
#include "engine/engine.h"
#include "platform/window/input.h"
#include "base/player_settings.h"

namespace fs = std::filesystem;
using platform::Key;

namespace {

class SettingsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("settings_commands_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetGameState();
    LoadPlayerSettings(folder_, {});
    Engine.Menu.Active = true;
    Engine.Menu.PageFile = "Menu_УПРАВЛЕНИЕ.Menu_Save";
    platform::ReleaseAllKeys();
    Frame();
  }
  void TearDown() override {
    platform::ReleaseAllKeys();
    // The pages' input too: a key left taken would stop the menu tests'
    // arrow keys when they run next in this program.
    ResetGameState();
    fs::remove_all(folder_);
  }
  // A frame of input: the keys pressed in it go down (and up again when tapped).
  void Frame(std::initializer_list<Key> taps = {}) {
    platform::BeginInputFrame();
    for (Key k : taps) platform::SetKeyHeld(k, true), platform::SetKeyHeld(k, false);
    StepSettingsInput(Engine.Menu);
  }
  platform::Key Bound(T_Key_Action a) const { return PlayerSettings.Keys[static_cast<size_t>(a)]; }

  fs::path folder_;
};

}  // namespace

TEST_F(SettingsCommandsTest, AClickOnEachKindOfLineGivesItsNextValueAndKeepsIt) {
  struct Case {
    const char* command;
    const char* key;
    const char* before;
    const char* after;
    const char* shown;  // the page's text for the value after
  } cases[] = {
      {"НАСТРОЙКА>fullscreen>", "fullscreen", "on", "off", "нет"},
      {"НАСТРОЙКА>shadows>", "shadows", "ask", "on", "вкл"},
      {"НАСТРОЙКА>shadows>", "shadows", "on", "off", "выкл"},
      {"НАСТРОЙКА>shadows>", "shadows", "off", "ask", "спросить"},
      {"НАСТРОЙКА>motion_blur>", "motion_blur", "on", "off", "выкл"},
      {"НАСТРОЙКА>render_scale>", "render_scale", "100", "75", "75 %"},
      {"НАСТРОЙКА>render_scale>", "render_scale", "75", "50", "50 %"},
      {"НАСТРОЙКА>render_scale>", "render_scale", "50", "100", "100 %"},
      {"НАСТРОЙКА>vsync>", "vsync", "off", "on", "вкл"},
      {"НАСТРОЙКА>music_volume>", "music_volume", "100", "0", "0 %"},
      {"НАСТРОЙКА>music_volume>", "music_volume", "0", "10", "10 %"},
      {"НАСТРОЙКА>effects_volume>", "effects_volume", "100", "0", "0 %"},
      {"НАСТРОЙКА>mouse_sensitivity>", "mouse_sensitivity", "100", "150", "150 %"},
      {"НАСТРОЙКА>invert_mouse>", "invert_mouse", "off", "on", "да"},
      {"НАСТРОЙКА>window>", "window", "1280x1024", "1366x768", "1366 × 768"},
      {"НАСТРОЙКА>render_scale>50>", "render_scale", "100", "50", "50 %"},
      {"НАСТРОЙКА>render_scale>33>", "render_scale", "100", "100", "100 %"},  // not a value it takes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" from ") + c.before);
    ChangePlayerSettings([&](T_Player_Settings& s) { ASSERT_TRUE(SetSetting(s, c.key, c.before)); });
    RunCommand(c.command);
    EXPECT_EQ(SettingValue(PlayerSettings, c.key), c.after);
    EXPECT_EQ(SettingValueText(c.key), c.shown);
    EXPECT_EQ(SettingValue(SavedPlayerSettings(), c.key), c.after);  // written for the next start
    EXPECT_EQ(SettingOfCommand(c.command), c.key);
  }
  // A window size is chosen to be seen: the full screen goes.
  PlayerSettings.FullScreen = true;
  RunCommand("НАСТРОЙКА>window>");
  EXPECT_FALSE(PlayerSettings.FullScreen);
  EXPECT_TRUE(SettingOfCommand("НАСТРОЙКА>colour>").empty());
  EXPECT_TRUE(SettingOfCommand("ГРАФИКА").empty());
}

TEST_F(SettingsCommandsTest, AHeldButtonChangesASettingOnceAClick) {
  // The menu runs the item under a held button on every frame.
  platform::BeginInputFrame();
  platform::SetKeyHeld(Key::MouseLeft, true);
  RunCommand("НАСТРОЙКА>render_scale>");
  EXPECT_EQ(PlayerSettings.RenderScale, 75);
  for (int frame = 0; frame < 3; ++frame) {
    platform::BeginInputFrame();
    RunCommand("НАСТРОЙКА>render_scale>");
    RunCommand("НАСТРОЙКА>music_volume>");  // a new page's line under the still held button
  }
  EXPECT_EQ(PlayerSettings.RenderScale, 75);
  EXPECT_EQ(PlayerSettings.MusicVolume, 100);
  platform::BeginInputFrame();
  platform::SetKeyHeld(Key::MouseLeft, false);
  Frame({Key::MouseLeft});
  RunCommand("НАСТРОЙКА>render_scale>");
  EXPECT_EQ(PlayerSettings.RenderScale, 50);
}

TEST_F(SettingsCommandsTest, AKeyLineTakesTheNextKeyAndSwapsOneInUse) {
  RunCommand("НАСТРОЙКА>key_forward>");
  EXPECT_EQ(KeyAwaited(), "key_forward");
  EXPECT_EQ(SettingValueText("key_forward"), "нажмите…");
  Frame();  // nothing pressed: it waits
  EXPECT_EQ(KeyAwaited(), "key_forward");
  Frame({Key::Up});
  EXPECT_TRUE(SettingsTookKeys());
  EXPECT_EQ(Bound(T_Key_Action::Forward), Key::Up);
  EXPECT_EQ(SettingValueText("key_forward"), "Вверх");
  EXPECT_EQ(KeyAwaited(), "");

  // S belongs to "backward": backward takes forward's old key instead.
  RunCommand("НАСТРОЙКА>key_forward>");
  Frame({Key::S});
  EXPECT_EQ(Bound(T_Key_Action::Forward), Key::S);
  EXPECT_EQ(Bound(T_Key_Action::Backward), Key::Up);
  EXPECT_EQ(SavedPlayerSettings().Keys, PlayerSettings.Keys);

  // A key given in the command is swapped in the same way.
  RunCommand("НАСТРОЙКА>key_jump>S>");
  EXPECT_EQ(Bound(T_Key_Action::Jump), Key::S);
  EXPECT_EQ(Bound(T_Key_Action::Forward), Key::Space);
  RunCommand("НАСТРОЙКА>key_jump>Escape>");  // not a key an action may have
  EXPECT_EQ(Bound(T_Key_Action::Jump), Key::S);
  RunCommand("НАСТРОЙКА>keys_default>");

  // Escape cancels, and this press of it does nothing else.
  RunCommand("НАСТРОЙКА>key_jump>");
  Frame({Key::Escape});
  EXPECT_EQ(Bound(T_Key_Action::Jump), Key::Space);
  EXPECT_TRUE(SettingsTookEscape());
  EXPECT_EQ(KeyAwaited(), "");

  // "По умолчанию" brings the keys and the mouse back.
  PlayerSettings.MouseSensitivity = 300;
  PlayerSettings.InvertMouse = true;
  RunCommand("НАСТРОЙКА>keys_default>");
  EXPECT_EQ(PlayerSettings.Keys, T_Player_Settings::DefaultKeys());
  EXPECT_EQ(PlayerSettings.MouseSensitivity, 100);
  EXPECT_FALSE(PlayerSettings.InvertMouse);
}

TEST_F(SettingsCommandsTest, LeavingThePageStopsTheWaitForAKey) {
  RunCommand("НАСТРОЙКА>key_use>");
  Engine.Menu.Active = false;
  Frame({Key::Q});
  EXPECT_EQ(Bound(T_Key_Action::Use), Key::E);
  EXPECT_EQ(KeyAwaited(), "");
}

TEST_F(SettingsCommandsTest, AltEnterTurnsTheFullScreenOnAndOff) {
  platform::BeginInputFrame();
  platform::SetKeyHeld(Key::Alt, true);
  platform::SetKeyHeld(Key::Enter, true);
  StepSettingsInput(Engine.Menu);
  EXPECT_FALSE(PlayerSettings.FullScreen);
  EXPECT_TRUE(SettingsTookKeys());
  Frame();  // still held: once a press
  EXPECT_FALSE(PlayerSettings.FullScreen);
  platform::ReleaseAllKeys();
  platform::BeginInputFrame();
  platform::SetKeyHeld(Key::Alt, true);
  platform::SetKeyHeld(Key::Enter, true);
  StepSettingsInput(Engine.Menu);
  EXPECT_TRUE(PlayerSettings.FullScreen);
}
