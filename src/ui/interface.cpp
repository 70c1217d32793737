// The in-game interface. (The HUD and the preview come with the interface work.)
#include "ui/interface.h"

void CreateInterface(T_Game_Interface& gi, const platform::Font*, platform::Node*) { gi.Created = true; }
void ShowHud(T_Game_Interface& gi) { gi.HudVisible = true; }
void HideHud(T_Game_Interface& gi) { gi.HudVisible = false; }
void UpdateInterface(T_Game_Interface&, const platform::Font*, const T_Player_smd&, int, int, platform::Node*) {}
void StartSplash(T_Game_Interface&, const std::string&) {}
void AddSplashFrame(T_Game_Interface&, const std::string&, const std::string&) {}
void RepeatLastSplashFrame(T_Game_Interface&) {}
