// Menu pages: a picture with rectangular hot spots, each carrying a command;
// the cursor, the highlight and the page editor (F1 + F2).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {
class HudSprite;
class MaterialLibrary;
}  // namespace platform

struct T_Menu_Select {
  int Index = 0;
  std::string Command;
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // design pixels
};

struct T_Game_Menu {
  float MouseDivisor = 2.0f;
  bool Active = false;
  bool EditMode = false;
  int Count = 0;
  std::vector<T_Menu_Select> Items;
  platform::HudSprite* CursorSprite = nullptr;
  platform::HudSprite* HighlightSprite = nullptr;
  platform::HudSprite* BackgroundSprite = nullptr;
  std::string PictureFile;
  std::string PageFile;
  int ScreenWidth = 0, ScreenHeight = 0;
  int DesignWidth = 0, DesignHeight = 0;
  // Where the sprites' pictures live (the background's material is replaced
  // by each page's picture).
  platform::MaterialLibrary* Materials = nullptr;
};

// The menu's own module state: the last system mouse position and the editor's corner.
struct T_Menu_Mouse {
  int LastX = 0, LastY = 0;
  float CornerX = 0, CornerY = 0;
  bool EditKeysHeld = false;  // F1 + F2 on the last frame: the editor switches once per press
  bool SaveKeyHeld = false;   // F5 on the last frame: the page is saved once per press
  bool Tracking = false;      // LastX/LastY were set by the menu on the last frame
};
extern T_Menu_Mouse MenuMouse;

// The page the editor saves (F5) and loads (F6); a start-up keeps it.
inline constexpr const char* kEditorPage = "Menu_test.Menu_Save";

void InitMenu(T_Game_Menu& menu, platform::HudSprite* cursor, platform::HudSprite* highlight,
              platform::HudSprite* background, int screenWidth, int screenHeight);
void ClearMenu(T_Game_Menu& menu, bool active);
void SetMenuPicture(T_Game_Menu& menu, const std::string& file);
void AddMenuItem(T_Game_Menu& menu, int x1, int y1, int x2, int y2, const std::string& command);
void SaveMenu(const T_Game_Menu& menu, std::string_view file);
void LoadMenu(T_Game_Menu& menu, std::string_view file);
glm::vec4 MenuCursorPos(const T_Game_Menu& menu);
int MenuItemUnderCursor(T_Game_Menu& menu);
void UpdateMenu(T_Game_Menu& menu);
