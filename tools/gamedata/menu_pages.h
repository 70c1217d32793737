// The menu pages of the demo game: each page file with its 1024 x 768
// picture, the asset list and the console file.
#pragma once
#include <string>
#include <vector>

#include "gamedata.h"

namespace gamedata {

struct MenuItem {
  std::string label;    // drawn on the picture
  std::string command;  // run by the game when the item is clicked
  int x1, y1, x2, y2;   // hot spot, design pixels
};

struct MenuPage {
  std::string file;     // "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save"
  std::string picture;  // "Menus\главное.jpg"
  std::string title;
  std::vector<std::string> notes;  // text lines drawn on the page, not clickable
  std::vector<MenuItem> items;
};

// The eleven page files (with the asset list, the twelve files the
// start-up deletes before it unpacks the main archive).
std::vector<MenuPage> MenuPages();
// The page file's lines.
std::vector<std::string> MenuFileLines(const MenuPage& page);

struct AssetEntry {
  std::string section;  // "Уровни:", "Музыка:" or "Звуки:"
  std::string name;     // "LEVEL1", "MusicMenu", "BotS1"...
  std::string path;     // relative to the game folder
};
// What "M_Patch.Game" lists; the sound files are made under these paths.
std::vector<AssetEntry> AssetEntries();
std::vector<std::string> AssetListLines();

// Writes every page with its picture and "M_Patch.Game"; returns the files
// written (relative to the game folder) for the main archive.
std::vector<std::string> MakeMenus(const Output& out);
// The page's picture; view, when given, is shown on the main menu.
Image MenuPicture(const MenuPage& page, const Image* view);

}  // namespace gamedata
