// Settings commands, the value texts of the settings pages and their keys.
#include "ui/settings_commands.h"

#include <algorithm>
#include <cmath>

#include "base/host.h"
#include "platform/core/log.h"
#include "platform/scene/objects.h"
#include "platform/scene/sprites.h"
#include "platform/window/input.h"
#include "base/fields.h"
#include "base/player_settings.h"
#include "ui/menu.h"

std::vector<std::pair<int, int>> WindowSizeChoices = UsualWindowSizes();

namespace {

using platform::Key;

constexpr std::string_view kPrefix = "НАСТРОЙКА";
constexpr std::string_view kKeysDefault = "keys_default";
// The pages whose Escape goes back to "Настройки".
constexpr std::string_view kSettingsPages[] = {"Menu_ГРАФИКА.Menu_Save", "Menu_ЗВУКИ.Menu_Save",
                                               "Menu_УПРАВЛЕНИЕ.Menu_Save"};

struct T_Settings_Input {
  int Awaited = -1;          // the action waiting for its new key
  bool EscapeTaken = false;  // a press of Escape the settings took, until it is let go
  bool KeysTaken = false;    // this frame's keys went to the settings
};
T_Settings_Input Input;

// The next of a list of choices after the current value (the first after the last).
template <class T>
T NextChoice(const std::vector<T>& choices, const T& current) {
  for (const T& c : choices)
    if (current < c) return c;
  return choices.front();
}

int NextPercent(int value) { return value >= 100 ? 0 : (value / 10 + 1) * 10; }

const std::vector<int> kSensitivities = {30, 50, 70, 100, 150, 200, 300};

void NextValue(T_Player_Settings& s, std::string_view key) {
  if (key == "window") {
    const auto next = NextChoice(WindowSizeChoices, std::make_pair(s.WindowWidth, s.WindowHeight));
    s.WindowWidth = next.first;
    s.WindowHeight = next.second;
    s.FullScreen = false;  // a size is chosen to be seen
  } else if (key == "fullscreen") {
    s.FullScreen = !s.FullScreen;
  } else if (key == "shadows") {
    s.Shadows = s.Shadows == T_Shadow_Choice::Ask  ? T_Shadow_Choice::On
                : s.Shadows == T_Shadow_Choice::On ? T_Shadow_Choice::Off
                                                   : T_Shadow_Choice::Ask;
  } else if (key == "motion_blur") {
    s.MotionBlur = !s.MotionBlur;
  } else if (key == "render_scale") {
    s.RenderScale = s.RenderScale == 100 ? 75 : s.RenderScale == 75 ? 50 : 100;
  } else if (key == "vsync") {
    s.VSync = !s.VSync;
  } else if (key == "music_volume") {
    s.MusicVolume = NextPercent(s.MusicVolume);
  } else if (key == "effects_volume") {
    s.EffectsVolume = NextPercent(s.EffectsVolume);
  } else if (key == "mouse_sensitivity") {
    s.MouseSensitivity = NextChoice(kSensitivities, s.MouseSensitivity);
  } else if (key == "invert_mouse") {
    s.InvertMouse = !s.InvertMouse;
  }
}

// The index of the action a "key_..." setting names, or -1.
int KeyIndex(std::string_view key) {
  const T_Key_Action a = KeyActionOf(key);
  return a == T_Key_Action::Count ? -1 : static_cast<int>(a);
}

// The new key of an action; an action that had it already gives its key to
// this one's old key, so that no action is left without one.
void BindKey(T_Player_Settings& s, int action, Key key) {
  auto& keys = s.Keys;
  const Key old = keys[static_cast<size_t>(action)];
  for (Key& k : keys)
    if (k == key) k = old;
  keys[static_cast<size_t>(action)] = key;
}

std::string KeyText(Key key) {
  switch (key) {
    case Key::Space: return "Пробел";
    case Key::Left: return "Влево";
    case Key::Right: return "Вправо";
    case Key::Up: return "Вверх";
    case Key::Down: return "Вниз";
    case Key::Backquote: return "`";
    case Key::Minus: return "-";
    case Key::Equals: return "=";
    case Key::LeftBracket: return "[";
    case Key::RightBracket: return "]";
    case Key::Backslash: return "\\";
    case Key::Semicolon: return ";";
    case Key::Apostrophe: return "'";
    case Key::Comma: return ",";
    case Key::Period: return ".";
    case Key::Slash: return "/";
    default: return std::string(platform::KeyName(key));
  }
}

const char* YesNo(bool on) { return on ? "вкл" : "выкл"; }

bool OnSettingsPage(const T_Game_Menu& menu) {
  return menu.Active && std::find(std::begin(kSettingsPages), std::end(kSettingsPages), menu.PageFile) !=
                            std::end(kSettingsPages);
}

}  // namespace

std::vector<std::pair<int, int>> UsualWindowSizes() {
  return {{800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}};
}

std::string SettingOfCommand(std::string_view command) {
  if (GetFieldBy(command, 1, '>') != kPrefix) return {};
  std::string key = GetFieldBy(command, 2, '>');
  if (key == kKeysDefault) return key;
  return SettingValue(PlayerSettings, key).empty() ? std::string() : key;
}

bool RunSettingsCommand(std::string_view command) {
  const std::string key = SettingOfCommand(command);
  if (key.empty()) return false;
  // The menu runs the item under a held button on every frame, and on the
  // page that has just opened under it: a setting changes once a click.
  if (platform::KeyHeld(Key::MouseLeft) && !platform::KeyWentDown(Key::MouseLeft)) return true;
  const std::string value = GetFieldBy(command, 3, '>');
  if (key == kKeysDefault) {
    Input.Awaited = -1;
    ChangePlayerSettings([](T_Player_Settings& s) {
      const T_Player_Settings defaults;
      s.Keys = defaults.Keys;
      s.MouseSensitivity = defaults.MouseSensitivity;
      s.InvertMouse = defaults.InvertMouse;
    });
    platform::Log("SETTINGS", "keys and mouse as they came");
    return true;
  }
  if (const int action = KeyIndex(key); action >= 0) {
    if (value.empty()) {
      Input.Awaited = action;
      return true;
    }
    // A key given in the command is swapped in as a pressed one would be.
    T_Player_Settings check = PlayerSettings;
    if (!SetSetting(check, key, value)) {
      platform::Log("SETTINGS", "command '" + std::string(command) + "': " + key + " does not take '" + value + "'");
      return true;
    }
    const Key given = check.Keys[static_cast<size_t>(action)];
    ChangePlayerSettings([&](T_Player_Settings& s) { BindKey(s, action, given); });
    return true;
  }
  T_Player_Settings changed = PlayerSettings;
  if (value.empty()) NextValue(changed, key);
  else if (!SetSetting(changed, key, value)) {
    platform::Log("SETTINGS", "command '" + std::string(command) + "': " + key + " does not take '" + value + "'");
    return true;
  }
  const std::string now = SettingValue(changed, key);
  const bool window = key == "window";
  ChangePlayerSettings([&](T_Player_Settings& s) {
    SetSetting(s, key, now);
    if (window) s.FullScreen = changed.FullScreen;
  });
  platform::Log("SETTINGS", key + " = " + now);
  return true;
}

std::string SettingValueText(std::string_view key) {
  const T_Player_Settings& s = PlayerSettings;
  if (const int action = KeyIndex(key); action >= 0)
    return action == Input.Awaited ? "нажмите…" : KeyText(s.Keys[static_cast<size_t>(action)]);
  if (key == "window") return std::to_string(s.WindowWidth) + " × " + std::to_string(s.WindowHeight);
  if (key == "fullscreen") return s.FullScreen ? "да" : "нет";
  if (key == "shadows")
    return s.Shadows == T_Shadow_Choice::Ask ? "спросить" : s.Shadows == T_Shadow_Choice::On ? "вкл" : "выкл";
  if (key == "motion_blur") return YesNo(s.MotionBlur);
  if (key == "render_scale") return std::to_string(s.RenderScale) + " %";
  if (key == "vsync") return YesNo(s.VSync);
  if (key == "music_volume") return std::to_string(s.MusicVolume) + " %";
  if (key == "effects_volume") return std::to_string(s.EffectsVolume) + " %";
  if (key == "mouse_sensitivity") return std::to_string(s.MouseSensitivity) + " %";
  if (key == "invert_mouse") return s.InvertMouse ? "да" : "нет";
  return {};
}

std::string KeyAwaited() {
  return Input.Awaited >= 0 ? KeySettingName(static_cast<T_Key_Action>(Input.Awaited)) : std::string();
}

void StepSettingsInput(T_Game_Menu& menu) {
  Input.KeysTaken = false;
  if (Input.EscapeTaken && !platform::KeyHeld(Key::Escape)) Input.EscapeTaken = false;
  if (Input.Awaited >= 0 && !OnSettingsPage(menu)) Input.Awaited = -1;  // the page was left
  if (Input.Awaited >= 0) {
    for (int k = 1; k < static_cast<int>(Key::MouseLeft); ++k) {
      const Key key = static_cast<Key>(k);
      if (!platform::KeyWentDown(key)) continue;
      Input.KeysTaken = true;
      if (key == Key::Escape) {
        Input.EscapeTaken = true;
      } else {
        const int action = Input.Awaited;
        ChangePlayerSettings([&](T_Player_Settings& s) { BindKey(s, action, key); });
        platform::Log("SETTINGS", KeySettingName(static_cast<T_Key_Action>(action)) + " = " +
                                      std::string(platform::KeyName(key)));
      }
      Input.Awaited = -1;
      return;
    }
    return;
  }
  if (platform::KeyWentDown(Key::Enter) && platform::KeyHeld(Key::Alt)) {
    Input.KeysTaken = true;
    RunSettingsCommand("НАСТРОЙКА>fullscreen>");
    return;
  }
  if (platform::KeyWentDown(Key::Escape) && OnSettingsPage(menu)) {
    Input.EscapeTaken = true;
    GameHost.RunCommand("НАСТРОЙКИ");
  }
}

void ResetSettingsInput() { Input = T_Settings_Input{}; }

bool SettingsTookEscape() { return Input.EscapeTaken; }
bool SettingsTookKeys() { return Input.KeysTaken; }

void UpdateSettingValues(T_Game_Menu& menu, platform::Node* root, platform::Font& font) {
  if (!root) return;
  const bool shown = menu.Active && !menu.EditMode && menu.DesignWidth > 0 && menu.DesignHeight > 0;
  root->SetVisible(shown);
  if (!shown) return;
  // The texts are made again only when something they show has changed:
  // an open menu makes no allocation a frame.
  struct Shown {
    const T_Game_Menu* menu = nullptr;
    std::string page;
    int count = -1, width = 0, height = 0, awaited = -1;
    unsigned long long revision = ~0ull;
  };
  static Shown last;
  if (last.menu == &menu && last.page == menu.PageFile && last.count == menu.Count && last.width == menu.ScreenWidth &&
      last.height == menu.ScreenHeight && last.awaited == Input.Awaited && last.revision == PlayerSettingsRevision())
    return;
  last = {&menu, menu.PageFile, menu.Count, menu.ScreenWidth, menu.ScreenHeight, Input.Awaited, PlayerSettingsRevision()};
  const float kx = static_cast<float>(menu.ScreenWidth) / static_cast<float>(menu.DesignWidth);
  const float ky = static_cast<float>(menu.ScreenHeight) / static_cast<float>(menu.DesignHeight);
  // The text keeps to the page's proportions at any window size.
  const int height = std::max(8, static_cast<int>(std::lround(26.0f * ky)));
  if (font.height != height) font.height = height;
  size_t used = 0;
  for (const T_Menu_Select& item : menu.Items) {
    const std::string key = SettingOfCommand(item.Command);
    if (key.empty() || key == kKeysDefault) continue;
    if (used == root->ChildCount()) {
      auto& text = root->AddChild<platform::HudText>("SettingValue");
      text.font = &font;
      text.modulateColor = {1.0f, 0.86f, 0.45f, 1.0f};
    }
    auto* text = static_cast<platform::HudText*>(&root->Child(used++));
    const std::string value = SettingValueText(key);
    if (text->text != value) text->text = value;
    // The value stands in the right part of the line; the page's picture
    // writes the line's name in the left part.
    const float x = (item.X1 + 0.62f * (item.X2 - item.X1)) * kx;
    const float y = (item.Y1 + item.Y2) * 0.5f * ky - static_cast<float>(height) * 0.6f;
    text->SetPosition({x, y, 0.0f});
    text->SetVisible(true);
  }
  for (size_t i = used; i < root->ChildCount(); ++i) root->Child(i).SetVisible(false);
}
