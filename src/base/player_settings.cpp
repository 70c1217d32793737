// The player's settings: their file, its folder and this run's overrides.
#include "base/player_settings.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/window/user_folders.h"

T_Player_Settings PlayerSettings;

namespace {

namespace fs = std::filesystem;

// Saved lacks this run's overrides, which go only onto PlayerSettings; only Saved is ever written
// to the file.
struct T_Settings_Store {
  T_Player_Settings Saved;  // what the file keeps
  fs::path File;            // empty: nowhere to keep them (no folder)
};
T_Settings_Store Store;
// Bumped by loading, by each run override and by each change, so a display can tell when to
// redraw.
unsigned long long Revision = 0;

// Indexed by T_Key_Action, so the order must match the enum; KeySettingName adds the "key_"
// prefix.
constexpr const char* kKeyNames[kKeyActionCount] = {"forward", "backward", "left", "right", "run", "jump",
                                                     "use", "weapon1", "weapon2", "weapon3", "weapon4"};

// The whole text must be the number: "75x" and an empty text fail, as does a value too large for
// int.
bool WholeNumber(std::string_view text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool OnOff(std::string_view text, bool& value) {
  // The comma expression stores the value and yields true; value stays untouched when neither list
  // matches.
  if (text == "on" || text == "yes" || text == "1") return value = true, true;
  if (text == "off" || text == "no" || text == "0") return value = false, true;
  return false;
}

const char* OnOffText(bool on) { return on ? "on" : "off"; }

// A whole number from low to high in steps of step.
bool SteppedNumber(std::string_view text, int low, int high, int step, int& value) {
  int v = 0;
  // With render_scale (50, 100, 25): 75 passes, 80 fails the step, 125 fails the range; value is
  // written only on success.
  if (!WholeNumber(text, v) || v < low || v > high || (v - low) % step != 0) return false;
  value = v;
  return true;
}

// Every value of the option `name` in args, in order, taken out of args;
// throws std::invalid_argument (`missing`) for one without its value.
std::vector<std::string> TakeOption(std::vector<std::string>& args, std::string_view name, const char* missing) {
  std::vector<std::string> values;
  // i is not advanced after an erase because the next argument now sits at i; a repeated option is
  // collected each time.
  for (size_t i = 0; i < args.size();) {
    if (args[i] != name) {
      ++i;
      continue;
    }
    // The option as the last argument has no value.
    if (i + 1 >= args.size()) throw std::invalid_argument(missing);
    values.push_back(args[i + 1]);
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
  }
  return values;
}

// A key a player may give an action: any key of the keyboard but Escape,
// which opens the menu and cancels.
bool BindableKey(platform::Key key) {
  // Keys from MouseLeft onward in the enum are refused, as are None and Escape.
  return key != platform::Key::None && key != platform::Key::Escape && key < platform::Key::MouseLeft;
}

// The settings other than the keys, in the file's order: what kind of value
// each takes and, for on/off and numbers, the field and the values allowed.
enum class T_Setting_Kind { Window, Shadows, Flag, Number };
// Flag rows use Flag, Number rows use Number and the range; Window and Shadows rows need neither
// pointer.
struct T_Setting_Row {
  const char* Key;
  T_Setting_Kind Kind;
  bool T_Player_Settings::*Flag = nullptr;
  int T_Player_Settings::*Number = nullptr;
  int Low = 0, High = 0, Step = 1;  // a number from Low to High in steps of Step
};
// This order is the order SettingsText writes, before the key bindings.
const T_Setting_Row kSettingRows[] = {
    {"window", T_Setting_Kind::Window},
    {"fullscreen", T_Setting_Kind::Flag, &T_Player_Settings::FullScreen},
    {"shadows", T_Setting_Kind::Shadows},
    {"motion_blur", T_Setting_Kind::Flag, &T_Player_Settings::MotionBlur},
    {"render_scale", T_Setting_Kind::Number, nullptr, &T_Player_Settings::RenderScale, 50, 100, 25},
    {"vsync", T_Setting_Kind::Flag, &T_Player_Settings::VSync},
    {"music_volume", T_Setting_Kind::Number, nullptr, &T_Player_Settings::MusicVolume, 0, 100, 10},
    {"effects_volume", T_Setting_Kind::Number, nullptr, &T_Player_Settings::EffectsVolume, 0, 100, 10},
    {"mouse_sensitivity", T_Setting_Kind::Number, nullptr, &T_Player_Settings::MouseSensitivity, 20, 300, 10},
    {"invert_mouse", T_Setting_Kind::Flag, &T_Player_Settings::InvertMouse},
};

// Linear search; "key_..." names find no row and return null.
const T_Setting_Row* SettingRow(std::string_view key) {
  for (const T_Setting_Row& row : kSettingRows)
    if (key == row.Key) return &row;
  return nullptr;
}

}  // namespace

std::array<platform::Key, kKeyActionCount> T_Player_Settings::DefaultKeys() {
  using platform::Key;
  return {Key::W, Key::S, Key::A, Key::D, Key::Shift, Key::Space, Key::E, Key::D1, Key::D2, Key::D3, Key::D4};
}

// Compares against each generated "key_" name, so "forward" alone is not matched.
T_Key_Action KeyActionOf(std::string_view key) {
  for (int i = 0; i < kKeyActionCount; ++i)
    if (key == KeySettingName(static_cast<T_Key_Action>(i))) return static_cast<T_Key_Action>(i);
  return T_Key_Action::Count;
}

std::string KeySettingName(T_Key_Action action) {
  const int i = static_cast<int>(action);
  return i >= 0 && i < kKeyActionCount ? std::string("key_") + kKeyNames[i] : std::string();
}

const std::vector<std::string>& SettingKeys() {
  // Built once, on the first call: the rows' keys, then the eleven "key_" names.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const T_Setting_Row& row : kSettingRows) k.push_back(row.Key);
    for (int i = 0; i < kKeyActionCount; ++i) k.push_back(KeySettingName(static_cast<T_Key_Action>(i)));
    return k;
  }();
  return keys;
}

bool SetSetting(T_Player_Settings& s, std::string_view key, std::string_view value) {
  if (const T_Setting_Row* row = SettingRow(key)) {
    switch (row->Kind) {
      case T_Setting_Kind::Window: {
        // The first "x" splits width from height ("1280x1024"); the bounds are checked before
        // either field is written, so s is unchanged on failure.
        const size_t x = value.find('x');
        int w = 0, h = 0;
        if (x == std::string_view::npos || !WholeNumber(value.substr(0, x), w) ||
            !WholeNumber(value.substr(x + 1), h))
          return false;
        if (w < 320 || h < 240 || w > 16384 || h > 16384) return false;
        s.WindowWidth = w;
        s.WindowHeight = h;
        return true;
      }
      case T_Setting_Kind::Shadows:
        if (value == "ask") s.Shadows = T_Shadow_Choice::Ask;
        else if (value == "on") s.Shadows = T_Shadow_Choice::On;
        else if (value == "off") s.Shadows = T_Shadow_Choice::Off;
        else return false;
        return true;
      case T_Setting_Kind::Flag:
        // s.*row->Flag is the member the row points at; OnOff writes it only on a known word.
        return OnOff(value, s.*row->Flag);
      case T_Setting_Kind::Number:
        return SteppedNumber(value, row->Low, row->High, row->Step, s.*row->Number);
    }
  }
  // Reached only when no row matched; a name BindableKey refuses leaves the binding as it was.
  if (const T_Key_Action a = KeyActionOf(key); a != T_Key_Action::Count) {
    const platform::Key k = platform::KeyFromName(value);
    if (!BindableKey(k)) return false;
    s.Keys[static_cast<size_t>(a)] = k;
    return true;
  }
  return false;
}

std::string SettingValue(const T_Player_Settings& s, std::string_view key) {
  if (const T_Setting_Row* row = SettingRow(key)) {
    switch (row->Kind) {
      case T_Setting_Kind::Window:
        return std::to_string(s.WindowWidth) + "x" + std::to_string(s.WindowHeight);
      case T_Setting_Kind::Shadows:
        return s.Shadows == T_Shadow_Choice::Ask ? "ask" : s.Shadows == T_Shadow_Choice::On ? "on" : "off";
      case T_Setting_Kind::Flag:
        return OnOffText(s.*row->Flag);
      case T_Setting_Kind::Number:
        return std::to_string(s.*row->Number);
    }
  }
  if (const T_Key_Action a = KeyActionOf(key); a != T_Key_Action::Count)
    return std::string(platform::KeyName(s.Keys[static_cast<size_t>(a)]));
  return {};
}

std::string SettingsText(const T_Player_Settings& s) {
  // The header line starts with "#", so ParseSettingsText skips it when the file is read back.
  std::string text = "# Settings of the game, written by the game (the defaults stand for lines it cannot read).\n";
  for (const std::string& key : SettingKeys()) text += key + " = " + SettingValue(s, key) + "\n";
  return text;
}

void ParseSettingsText(std::string_view text, T_Player_Settings& s, std::vector<std::string>& problems) {
  // Counts every line from 1, blank and comment lines included, so the numbers in problems match
  // the file.
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string line = platform::TrimLow(text.substr(0, end));
    // The last line may lack its newline; it is then taken whole and text ends empty.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    const std::string key = platform::TrimLow(std::string_view(line).substr(0, eq));
    const std::string value =
        eq == std::string::npos ? std::string() : platform::TrimLow(std::string_view(line).substr(eq + 1));
    // Asked before SetSetting so that the message tells an unknown key from a bad value; it relies
    // on SettingValue being empty only for keys it does not know.
    const bool known = !SettingValue(s, key).empty();
    // A line without "=" is always reported, even for a known key.
    if (eq != std::string_view::npos && SetSetting(s, key, value)) continue;
    // At most 60 characters of the line are shown.
    const std::string shown = platform::Printable(line.substr(0, 60));
    problems.push_back("line " + std::to_string(number) + " '" + shown + "': " +
                       (known ? "a value it does not take" : "not a setting"));
  }
}

fs::path SettingsFolder(std::vector<std::string>& args) {
  const std::vector<std::string> given = TakeOption(args, "--settings-dir", "--settings-dir needs a folder");
  // The last --settings-dir given wins; an empty value falls through to the environment variable.
  if (!given.empty() && !given.back().empty()) return given.back();
  if (const char* env = std::getenv("GAME_SETTINGS_DIR"); env && *env) return env;
  std::string why;
  fs::path folder = platform::UserDataFolder("Borvik", "Game", why);
  // An empty folder leaves Store.File empty later, so nothing is read or saved.
  if (folder.empty()) platform::Log("SETTINGS", "no settings folder (" + why + "): the settings are not kept");
  return folder;
}

std::vector<std::string> TakeSettingOverrides(std::vector<std::string>& args) {
  return TakeOption(args, "--set", "--set needs KEY=VALUE");
}

void LoadPlayerSettings(const fs::path& folder, const std::vector<std::string>& overrides) {
  // Reset first, so a second load drops the previous file and its saved values.
  Store = {};
  // Absolute: loaders change the current folder, and a change is saved at once.
  std::error_code absolute_error;
  // Example: folder "cfg" under the current folder becomes "<current>/cfg/settings.txt".
  Store.File = folder.empty() ? fs::path() : fs::absolute(folder, absolute_error) / kSettingsFileName;
  std::error_code ec;
  // symlink_status makes a dangling link count as existing, so its failed read is logged rather
  // than silently ignored.
  if (!Store.File.empty() && fs::exists(fs::symlink_status(Store.File, ec))) {
    std::vector<std::string> problems;
    try {
      const std::string text = platform::ReadFileBytes(Store.File.string(), platform::FileKind::Text);
      // Reported, but parsing still runs; it finds nothing to set.
      if (platform::TrimLow(text).empty()) problems.push_back("the file is empty");
      ParseSettingsText(text, Store.Saved, problems);
    } catch (const std::exception& e) {
      problems.push_back(e.what());
    }
    if (!problems.empty()) {
      // Up to four problems are listed, then a count: six give the first four and "; and 2 more".
      std::string line = Store.File.string() + ": the defaults stand for what it lacks: " + problems[0];
      for (size_t i = 1; i < problems.size() && i < 4; ++i) line += "; " + problems[i];
      if (problems.size() > 4) line += "; and " + std::to_string(problems.size() - 4) + " more";
      platform::Log("SETTINGS", line);
    }
  }
  // Overrides are applied after this copy, so Saved never sees them.
  PlayerSettings = Store.Saved;
  ++Revision;
  // An override that throws leaves the earlier ones applied.
  for (const std::string& option : overrides) {
    const size_t eq = option.find('=');
    if (eq == std::string::npos || !SetSetting(PlayerSettings, option.substr(0, eq), option.substr(eq + 1)))
      throw std::invalid_argument("--set needs KEY=VALUE with a setting and a value it takes, not '" + option + "'");
  }
}

void OverridePlayerSetting(std::string_view key, std::string_view value) {
  // Revision moves even when the value is refused.
  ++Revision;
  if (!SetSetting(PlayerSettings, key, value))
    platform::Log("SETTINGS", "this run's " + std::string(key) + " '" + std::string(value) + "' is not taken");
}

// The change runs once on each copy; since the copies can differ by this run's overrides, a change
// that reads current values (a toggle) sees different starting values in each.
void ChangePlayerSettings(const std::function<void(T_Player_Settings& s)>& change) {
  change(PlayerSettings);
  change(Store.Saved);
  ++Revision;
  SavePlayerSettings();
}

bool SavePlayerSettings() {
  // Without a settings folder nothing is written.
  if (Store.File.empty()) return false;
  try {
    // Writes Saved, not PlayerSettings, so this run's overrides never reach the file.
    platform::WriteFileAtomic(Store.File.string(), SettingsText(Store.Saved));
    return true;
  } catch (const std::exception& e) {
    platform::Log("SETTINGS", std::string("cannot save the settings (kept for this run): ") + e.what());
    return false;
  }
}

const T_Player_Settings& SavedPlayerSettings() { return Store.Saved; }
unsigned long long PlayerSettingsRevision() { return Revision; }
fs::path PlayerSettingsFile() { return Store.File; }
