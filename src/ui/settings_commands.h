// The commands that change the player's settings, and what the settings
// pages show and do besides their hot spots: the current value of each line,
// the wait for a new key, Escape and Alt+Enter.
//
//   «НАСТРОЙКА>key>»         the next value of the setting (a key line: wait for the new key)
//   «НАСТРОЙКА>key>value>»   that value («НАСТРОЙКА>render_scale>50>»)
//   «НАСТРОЙКА>keys_default>» the keys, the mouse's speed and its axis as they came
// The keys are those of the settings file (player_settings.h). A page line
// whose command is one of these shows the setting's value over the page.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Node;
struct Font;
}  // namespace platform
struct T_Game_Menu;

// True when the command was a settings command (whatever it changed).
bool RunSettingsCommand(std::string_view command);

// The window sizes a player can choose from, smallest first (the display's
// modes and the usual sizes; set by the program once the window is open).
extern std::vector<std::pair<int, int>> WindowSizeChoices;
std::vector<std::pair<int, int>> UsualWindowSizes();

// The setting a page line's command is about ("render_scale"), or empty.
std::string SettingOfCommand(std::string_view command);
// The value as the page shows it, in Russian («75 %», «спросить»).
std::string SettingValueText(std::string_view key);

// Once a frame before the engine's update: a key for the line that waits for
// one, Escape on a settings page (back to "Настройки"), Alt+Enter.
void StepSettingsInput(T_Game_Menu& menu);
// Whether this frame's Escape (or a key) was taken by the settings and must
// do nothing else: a pressed Escape stays taken until it is let go.
// The pages' input as a fresh start has it: no key awaited or taken.
void ResetSettingsInput();
bool SettingsTookEscape();
bool SettingsTookKeys();
// Which action waits for its new key ("key_forward"), empty when none.
std::string KeyAwaited();

// Once a frame after the menu's update: the value texts of the page's
// setting lines, as children of root, at the lines' places at the window's size.
void UpdateSettingValues(T_Game_Menu& menu, platform::Node* root, platform::Font& font);
