// What the player sets in the settings pages: graphics, sound and controls,
// kept in a small text file ("key = value" lines) in the player's own
// settings folder, apart from the game folder.
//
// The folder: the option --settings-dir DIR, else the environment variable
// GAME_SETTINGS_DIR, else SDL's per-user preference path. Options given as
// "--set key=value" (and --window WxH) change the settings of one run only:
// what the file keeps is never changed by them.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/input.h"

enum class T_Shadow_Choice { Ask, On, Off };

// The actions a player can move to other keys, in the order of the page.
enum class T_Key_Action {
  Forward, Backward, Left, Right, Run, Jump, Use, Weapon1, Weapon2, Weapon3, Weapon4, Count
};
inline constexpr int kKeyActionCount = static_cast<int>(T_Key_Action::Count);

struct T_Player_Settings {
  int WindowWidth = 1280, WindowHeight = 1024;  // the window's size when not full screen
  bool FullScreen = true;
  T_Shadow_Choice Shadows = T_Shadow_Choice::Ask;
  bool MotionBlur = true;
  int RenderScale = 100;  // per cent of the window's pixels the 3D scene is drawn with: 100, 75 or 50
  bool VSync = false;
  int MusicVolume = 100, EffectsVolume = 100;  // per cent, in steps of 10
  int MouseSensitivity = 100;                  // per cent of the usual turn per pixel
  bool InvertMouse = false;
  std::array<platform::Key, kKeyActionCount> Keys = DefaultKeys();

  static std::array<platform::Key, kKeyActionCount> DefaultKeys();
  bool operator==(const T_Player_Settings&) const = default;
};

// The settings in force (the file's, with this run's options over them).
extern T_Player_Settings PlayerSettings;

// The file's text and back. ParseSettingsText starts from what it is given
// and changes only what the text sets validly; each line it cannot take (an
// unknown key, a value out of range, noise) is added to problems.
std::string SettingsText(const T_Player_Settings& s);
void ParseSettingsText(std::string_view text, T_Player_Settings& s, std::vector<std::string>& problems);
// One setting by its file key ("render_scale", "75"); false when the key is
// unknown or the value not one it takes (s is then unchanged).
bool SetSetting(T_Player_Settings& s, std::string_view key, std::string_view value);
// The value as the file writes it; empty for an unknown key.
std::string SettingValue(const T_Player_Settings& s, std::string_view key);
// The file keys, in the file's order.
const std::vector<std::string>& SettingKeys();
// "key_forward" ... "key_weapon4".
std::string KeySettingName(T_Key_Action action);
// The action a "key_..." setting names, or Count.
T_Key_Action KeyActionOf(std::string_view key);

// The settings folder from the options and the environment (see above); the
// option is taken out of args.
std::filesystem::path SettingsFolder(std::vector<std::string>& args);
inline constexpr const char* kSettingsFileName = "settings.txt";

// The "--set key=value" options, taken out of args. Throws
// std::invalid_argument for one without its value.
std::vector<std::string> TakeSettingOverrides(std::vector<std::string>& args);
// Loads the file of folder into PlayerSettings, then applies this run's
// overrides ("key=value"). A missing, unreadable or partly bad file gives the
// defaults for what it lacks, and one log line. Throws std::invalid_argument
// for an override that names no setting or gives a value it does not take.
void LoadPlayerSettings(const std::filesystem::path& folder, const std::vector<std::string>& overrides);
// A run option that changes a setting for this run only (--window).
void OverridePlayerSetting(std::string_view key, std::string_view value);
// A change the player made: applied to what is in force and to what the file
// keeps, which is then written whole (or, when it cannot be, logged and kept
// for the next try).
void ChangePlayerSettings(const std::function<void(T_Player_Settings& s)>& change);
// Counts the changes to PlayerSettings made through this file's functions
// (what shows the settings redraws only when it moves).
unsigned long long PlayerSettingsRevision();
// Writes what the file keeps; false (logged) when it cannot be written.
bool SavePlayerSettings();
// What the file keeps (for tests).
const T_Player_Settings& SavedPlayerSettings();
std::filesystem::path PlayerSettingsFile();
