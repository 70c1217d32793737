// The in-game interface: the HUD along the bottom of the screen and the level
// preview that plays before the game hands over to the chosen level.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/scene/sprites.h"  // Font
#include "base/timers.h"

namespace platform {
class Node;
class HudSprite;
class HudText;
class MaterialLibrary;
}  // namespace platform
struct T_Player_smd;

constexpr int SPLASH_FRAMES = 30;

// The preview sequence. Frames are numbered from 1.
struct T_Frame_Zastavka {
  bool Running = false;
  T_Period_Timer Timer;  // 14 s a frame while running; 4 s hiding cycle while idle
  std::string LevelName;  // the level command written to the console at the end ("LEVEL2")
  int CurrentFrame = 1;   // the frame to show next
  int FramesEnd = 1;      // one past the last stored frame
  std::array<std::string, SPLASH_FRAMES + 1> Pictures{};  // [0] unused
  std::array<std::string, SPLASH_FRAMES + 1> Overlays{};
};

struct T_Game_Interface {
  T_Frame_Zastavka Splash;
  platform::HudSprite* HealthIcon = nullptr;
  platform::HudSprite* AmmoIcon = nullptr;
  platform::HudSprite* WeaponIcon = nullptr;
  platform::HudSprite* CashIcon = nullptr;
  platform::HudText* HealthText = nullptr;
  platform::HudText* AmmoText = nullptr;
  platform::HudText* CashText = nullptr;
  platform::HudSprite* SplashBorder = nullptr;
  platform::HudSprite* SplashPicture = nullptr;
  platform::HudSprite* SplashOverlay = nullptr;
  int ShownWeaponIcon = 0;
  std::string ShownPicture, ShownOverlay;

  // Set by the start-up: the library the renderer draws HUD sprites from;
  // each sprite gets a material of its own there. Without one the sprites
  // are laid out but show no pictures.
  platform::MaterialLibrary* Materials = nullptr;
  // The HUD font as the texts use it (the engine's font at 22 points).
  platform::Font TextFont;
};

// Objects are made on the first call, as children of parent's parent (the
// scene root above Link_Menu), and never again.
void CreateInterface(T_Game_Interface& gi, const platform::Font* font, platform::Node* parent);
void ShowHud(T_Game_Interface& gi);
void HideHud(T_Game_Interface& gi);
void ShowSplash(T_Game_Interface& gi);
void HideSplash(T_Game_Interface& gi);
// The play around the interface, as the preview reads and sets it (the
// engine's): it pauses play and closes the menu for each picture it shows,
// and lets play go on at its end.
struct T_Play_State {
  float FrameTime;
  bool& Paused;
  bool& MenuActive;
};
// Once per frame: the preview's course, then the layout for the screen size.
void UpdateInterface(T_Game_Interface& gi, T_Play_State play, const platform::Font* font, const T_Player_smd& hero,
                     int screenWidth, int screenHeight, platform::Node* parent);

// The level choice: start, store the frame pairs whose files exist, and
// repeat the last one so that it stays a full period on screen.
void StartSplash(T_Game_Interface& gi, const std::string& levelName);
void AddSplashFrame(T_Game_Interface& gi, const std::string& picture, const std::string& overlay);
void RepeatLastSplashFrame(T_Game_Interface& gi);
// Loads a frame's pictures when they differ from the shown ones.
void ShowSplashFrame(T_Game_Interface& gi, const std::string& picture, const std::string& overlay);
// The preview's step of UpdateInterface (steps before the layout).
void UpdateSplash(T_Game_Interface& gi, T_Play_State play);

// Sizes and places every object for the screen (the table of percentages)
// and writes the hero's numbers; loads the weapon icon when it changes.
void LayoutInterface(T_Game_Interface& gi, const T_Player_smd& hero, int screenWidth, int screenHeight);
// A number as the HUD prints it: whole values without a decimal point.
std::string HudNumber(double value);
// Decodes a picture into the sprite's own material (throws LoadError).
void LoadSpritePicture(T_Game_Interface& gi, platform::HudSprite& sprite, std::string_view file);
