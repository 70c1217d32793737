// The in-game interface: the HUD and the level preview.
#pragma once
#include <string>

namespace platform {
class Node;
struct Font;
}  // namespace platform
struct T_Player_smd;

struct T_Game_Interface {
  bool Created = false;
  bool HudVisible = false;
};

void CreateInterface(T_Game_Interface& gi, const platform::Font* font, platform::Node* parent);
void ShowHud(T_Game_Interface& gi);
void HideHud(T_Game_Interface& gi);
void UpdateInterface(T_Game_Interface& gi, const platform::Font* font, const T_Player_smd& hero, int screenWidth,
                     int screenHeight, platform::Node* parent);
void StartSplash(T_Game_Interface& gi, const std::string& levelName);
void AddSplashFrame(T_Game_Interface& gi, const std::string& picture, const std::string& overlay);
void RepeatLastSplashFrame(T_Game_Interface& gi);
