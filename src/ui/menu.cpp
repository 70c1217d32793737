// Menu pages: reading and writing page files, the hit test, the cursor and
// the page editor.
#include "ui/menu.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include "base/host.h"
#include "ui/settings_commands.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/scene/material.h"
#include "platform/scene/sprites.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "base/dialogs.h"
#include "base/fields.h"

// State kept between UpdateMenu calls: the mouse baseline and whether it is valid, the editor's
// first corner, and the last F1+F2 and F5 states used to detect key presses.
T_Menu_Mouse MenuMouse;

namespace {

// The no-item result of MenuItemUnderCursor, which MenuKeys and UpdateMenu test for.
constexpr int kNone = 999;

// Hot spot corners: whole numbers a float holds exactly, so that a page saved
// by the editor reads back the same.
constexpr long long kCoordinateLimit = 1 << 24;

// Whole numbers only: "10.5" or "" is a read error, and so is a number
// outside [-limit, limit].
int WholeField(std::string_view line, int n, long long limit) {
  // Fields are counted from 1. The field text is made printable before it goes into an error
  // message.
  const std::string f = GetField(line, n);
  const std::string where = "field " + std::to_string(n) + ": '" + platform::Printable(f) + "' ";
  // An optional sign is skipped. A sign alone ("-") or an empty field leaves i equal to the size
  // and is rejected.
  size_t i = (!f.empty() && (f[0] == '-' || f[0] == '+')) ? 1 : 0;
  if (i == f.size()) throw std::runtime_error(where + "is not a valid integer value");
  for (size_t k = i; k < f.size(); ++k)
    if (f[k] < '0' || f[k] > '9') throw std::runtime_error(where + "is not a valid integer value");
  // More than 12 digits (leading zeros aside) is out of range whatever they are.
  const size_t digits = f.size() - std::min(f.find_first_not_of('0', i), f.size());
  // Over 12 digits, limit + 1 forces the range error, so stoll never gets a number too long for
  // long long.
  const long long value = digits > 12 ? limit + 1 : std::stoll(f);
  if (value < -limit || value > limit)
    throw std::runtime_error(where + "is out of range (" + std::to_string(-limit) + " to " +
                             std::to_string(limit) + ")");
  // Exact, because both limits used here are at most the int maximum.
  return static_cast<int>(value);
}

// Float to text as the page files need it: whole values without a point.
std::string FloatText(float v) {
  // 12.0f gives "12". Otherwise to_string's six decimals lose their trailing zeros: 10.5f gives
  // "10.500000", then "10.5". The 1e18 bound keeps the cast inside long long.
  if (v == std::floor(v) && std::fabs(v) < 1e18f) return std::to_string(static_cast<long long>(v));
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// Null without a library or background sprite. SetMenuPicture then only records the file name.
platform::Material* BackgroundMaterial(T_Game_Menu& menu) {
  if (!menu.Materials || !menu.BackgroundSprite) return nullptr;
  return menu.Materials->Find(menu.BackgroundSprite->material);
}

// The cursor picture is tiled 5 x 5 in edit mode, so the editor's state shows.
void SetCursorTiles(T_Game_Menu& menu) {
  if (!menu.Materials || !menu.CursorSprite) return;
  if (platform::Material* m = menu.Materials->Find(menu.CursorSprite->material))
    m->textureScale = glm::vec2(menu.EditMode ? 5.0f : 1.0f);
}

// The keyboard on a page: Up and Down put the cursor on the item before or
// after the one under it (in the page's order), Enter runs the item under it
// once a press (Alt+Enter is the full screen's).
void MenuKeys(T_Game_Menu& menu) {
  using platform::Key;
  // KeyWentDown fires once per press, so holding Up moves the cursor by one item only.
  const bool up = platform::KeyWentDown(Key::Up), down = platform::KeyWentDown(Key::Down);
  if ((up || down) && !menu.Items.empty() && menu.CursorSprite && menu.DesignWidth > 0 && menu.DesignHeight > 0) {
    const int count = static_cast<int>(menu.Items.size());
    const int at = MenuItemUnderCursor(menu);
    // With 4 items and the cursor on item 2, Up gives (2+3)%4 = 1, and Down on item 3 wraps to 0.
    // With no item under the cursor, Down picks the first and Up the last. This relies on each
    // item's Index being its position in Items.
    const int next = at == kNone ? (down ? 0 : count - 1) : (at + (down ? 1 : count - 1)) % count;
    const T_Menu_Select& item = menu.Items[static_cast<size_t>(next)];
    // Design-to-screen scale, the same as the hit test uses. With a design width of 640 and a
    // screen of 1280, kx is 2, so an item spanning x 100 to 200 puts the cursor at 300.
    const float kx = static_cast<float>(menu.ScreenWidth) / static_cast<float>(menu.DesignWidth);
    const float ky = static_cast<float>(menu.ScreenHeight) / static_cast<float>(menu.DesignHeight);
    menu.CursorSprite->SetPosition({(item.X1 + item.X2) * 0.5f * kx, (item.Y1 + item.Y2) * 0.5f * ky, 0.0f});
    MenuItemUnderCursor(menu);  // the highlight follows
  }
  // Enter is ignored while Alt is held.
  if (platform::KeyWentDown(Key::Enter) && !platform::KeyHeld(Key::Alt)) {
    const int i = MenuItemUnderCursor(menu);
    if (i != kNone) GameHost.RunCommand(menu.Items[static_cast<size_t>(i)].Command);
  }
}

}  // namespace

// Sets up a fresh menu with no page and stores the sprites and screen size. The design size,
// PageFile and EditMode are left as they were.
void InitMenu(T_Game_Menu& menu, platform::HudSprite* cursor, platform::HudSprite* highlight,
              platform::HudSprite* background, int screenWidth, int screenHeight) {
  menu.Active = false;
  menu.Count = 0;
  menu.Items.clear();
  // Two pixels of mouse movement move the cursor one pixel.
  menu.MouseDivisor = 2.0f;
  menu.CursorSprite = cursor;
  menu.HighlightSprite = highlight;
  menu.BackgroundSprite = background;
  menu.ScreenWidth = screenWidth;
  menu.ScreenHeight = screenHeight;
}

// Drops the items only. The picture, design size and PageFile stay, so LoadMenu of the same file
// still returns early.
void ClearMenu(T_Game_Menu& menu, bool active) {
  menu.Active = active;
  menu.Count = 0;
  menu.Items.clear();
  menu.MouseDivisor = 2.0f;
}

void SetMenuPicture(T_Game_Menu& menu, const std::string& file) {
  menu.PictureFile = file;
  const std::string real = platform::GamePath(file, "picture").string();
  platform::Material* m = BackgroundMaterial(menu);
  if (!m) return;
  // Decode now, so that a missing or broken picture fails the page load.
  platform::Image picture = platform::LoadImage(real, m->imageAlpha);
  platform::MaterialLibrary::Forget(*m);
  m->textureFile = real;
  m->textureEnabled = true;
  m->picture = std::make_unique<platform::Image>(std::move(picture));
  m->pictureTried = true;
}

// Count and Items grow together, so Index equals the item's position in Items. The hit test needs
// X1 <= X2 and Y1 <= Y2, because a reversed box never contains the cursor.
void AddMenuItem(T_Game_Menu& menu, int x1, int y1, int x2, int y2, const std::string& command) {
  ++menu.Count;
  T_Menu_Select item;
  item.X1 = static_cast<float>(x1);
  item.Y1 = static_cast<float>(y1);
  item.X2 = static_cast<float>(x2);
  item.Y2 = static_cast<float>(y2);
  item.Command = command;
  item.Index = menu.Count - 1;
  menu.Items.push_back(std::move(item));
}

void SaveMenu(const T_Game_Menu& menu, std::string_view file) {
  std::vector<std::string> lines;
  lines.push_back(menu.PictureFile);
  lines.push_back(std::to_string(menu.ScreenWidth) + "|" + std::to_string(menu.ScreenHeight) + "|");
  for (const auto& item : menu.Items)
    lines.push_back(std::to_string(item.Index) + "|" + item.Command + "|" + FloatText(item.X1) + "|" +
                    FloatText(item.Y1) + "|" + FloatText(item.X2) + "|" + FloatText(item.Y2) + "|");
  platform::WriteTextLines(file, lines);
}

void LoadMenu(T_Game_Menu& menu, std::string_view file) {
  // PageFile is set before reading, so a file is read only when its name differs from the last one
  // asked for, even if that earlier read failed.
  if (file == menu.PageFile) return;
  // Items are cleared first. A bad line stops the read, and the items added before it stay on the
  // page.
  ClearMenu(menu, true);
  menu.PageFile = std::string(file);
  try {
    const std::vector<std::string> lines = platform::ReadTextLines(file);
    if (lines.empty()) throw std::runtime_error("the page file is empty (no picture, no hot spot)");
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      try {
        if (i == 0) {
          SetMenuPicture(menu, line);
        } else if (i == 1) {
          menu.DesignWidth = WholeField(line, 1, std::numeric_limits<int>::max());
          menu.DesignHeight = WholeField(line, 2, std::numeric_limits<int>::max());
        } else {
          // The command is field 2 and the corners are fields 3 to 6. The saved index in field 1
          // is not read, because AddMenuItem numbers items again.
          AddMenuItem(menu, WholeField(line, 3, kCoordinateLimit), WholeField(line, 4, kCoordinateLimit),
                      WholeField(line, 5, kCoordinateLimit), WholeField(line, 6, kCoordinateLimit), GetField(line, 2));
        }
      } catch (const std::exception& e) {
        throw std::runtime_error("line " + std::to_string(i + 1) + ": " + e.what());
      }
    }
    platform::Log("MENU", "page " + std::string(file) + " (" + std::to_string(menu.Count) + " items)");
  } catch (const std::exception& e) {
    platform::Log("MENU", "cannot read page " + std::string(file) + ": " + e.what());
    // Errors end here: they are logged and shown, and never thrown to the caller.
    ShowErrorBox();
  }
}

glm::vec4 MenuCursorPos(const T_Game_Menu& menu) {
  if (!menu.CursorSprite) return glm::vec4(0.0f);
  const glm::vec3 p = menu.CursorSprite->Position();
  return {p.x, p.y, 0.0f, 0.0f};
}

// The highlight is hidden first. Every item whose scaled box contains the cursor, edges included,
// overwrites the result, so the last match in page order wins and carries the highlight.
int MenuItemUnderCursor(T_Game_Menu& menu) {
  if (menu.HighlightSprite) menu.HighlightSprite->SetVisible(false);
  int result = kNone;
  // A page without a design size has no hot spot (its scale is undefined).
  if (menu.DesignWidth <= 0 || menu.DesignHeight <= 0) return result;
  const glm::vec4 c = MenuCursorPos(menu);
  const float kx = static_cast<float>(menu.ScreenWidth) / static_cast<float>(menu.DesignWidth);
  const float ky = static_cast<float>(menu.ScreenHeight) / static_cast<float>(menu.DesignHeight);
  for (const auto& item : menu.Items) {
    const float sx1 = item.X1 * kx, sy1 = item.Y1 * ky;
    const float sx2 = item.X2 * kx, sy2 = item.Y2 * ky;
    if (!(sx1 <= c.x && c.x <= sx2 && sy1 <= c.y && c.y <= sy2)) continue;
    result = item.Index;
    if (auto* h = menu.HighlightSprite) {
      h->width = std::fabs(sx1 - sx2);
      h->height = std::fabs(sy1 - sy2);
      // Offset a third of the width to the right and a fifth of the height up from the item's
      // first corner.
      h->SetPosition({sx1 + h->width / 3.0f, sy1 - h->height / 5.0f, 0.0f});
      h->SetVisible(true);
    }
  }
  return result;
}

void UpdateMenu(T_Game_Menu& menu) {
  for (auto* s : {menu.BackgroundSprite, menu.CursorSprite, menu.HighlightSprite})
    if (s) s->SetVisible(menu.Active);
  // With the menu hidden, tracking is turned off, so the next shown frame takes a new mouse
  // baseline.
  if (!menu.BackgroundSprite || !menu.BackgroundSprite->Visible()) {
    MenuMouse.Tracking = false;
    return;
  }

  auto& bg = *menu.BackgroundSprite;
  bg.height = static_cast<float>(menu.ScreenHeight);
  bg.width = static_cast<float>(menu.ScreenWidth);
  bg.SetPosition({bg.width / 2.0f, bg.height / 2.0f, 0.0f});

  if (auto* cursor = menu.CursorSprite) {
    const platform::CursorPoint mouse = platform::CursorPos();
    // While the menu was hidden the game moved the mouse (the hero's look):
    // the cursor starts from where the mouse is now, it does not jump.
    if (!MenuMouse.Tracking) {
      MenuMouse.LastX = mouse.x;
      MenuMouse.LastY = mouse.y;
    }
    glm::vec3 p = cursor->Position();
    // The mouse movement since the baseline, divided by MouseDivisor, moves the cursor, which is
    // then clamped to 0 to the screen width and 0 to the screen height.
    p.x += static_cast<float>(mouse.x - MenuMouse.LastX) / menu.MouseDivisor;
    p.y += static_cast<float>(mouse.y - MenuMouse.LastY) / menu.MouseDivisor;
    if (p.x <= 0) p.x = 0;
    if (p.y <= 0) p.y = 0;
    if (p.x >= static_cast<float>(menu.ScreenWidth)) p.x = static_cast<float>(menu.ScreenWidth);
    if (p.y >= static_cast<float>(menu.ScreenHeight)) p.y = static_cast<float>(menu.ScreenHeight);
    cursor->SetPosition(p);
  }
  // The mouse is re-centred every frame, and the baseline is read back after the move, so the next
  // frame's change is measured from where the mouse really is.
  platform::SetCursorPos(menu.ScreenWidth / 2, menu.ScreenHeight / 2);
  MenuMouse.Tracking = true;
  const platform::CursorPoint back = platform::CursorPos();
  MenuMouse.LastX = back.x;
  MenuMouse.LastY = back.y;

  using platform::Key;
  // Edit mode toggles once each time F1 and F2 become held together, not on every frame they stay
  // held.
  const bool edit_keys = platform::KeyHeld(Key::F1) && platform::KeyHeld(Key::F2);
  if (edit_keys && !MenuMouse.EditKeysHeld) {
    menu.EditMode = !menu.EditMode;
    SetCursorTiles(menu);
  }
  MenuMouse.EditKeysHeld = edit_keys;

  if (menu.EditMode) {
    const glm::vec4 c = MenuCursorPos(menu);
    // The left button sets the first corner. The right button adds an item from that corner to the
    // cursor, with its number as the command. The 500 ms pause slows down the items added while
    // the button stays held.
    if (platform::KeyHeld(Key::MouseLeft)) {
      MenuMouse.CornerX = c.x;
      MenuMouse.CornerY = c.y;
    }
    if (platform::KeyHeld(Key::MouseRight)) {
      AddMenuItem(menu, static_cast<int>(std::floor(MenuMouse.CornerX)), static_cast<int>(std::floor(MenuMouse.CornerY)),
                  static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)), std::to_string(menu.Count));
      platform::Beep();
      platform::SleepMs(500);
    }
    // Clears the items but keeps the picture and design size.
    if (platform::KeyHeld(Key::F8)) ClearMenu(menu, true);
    // A failed save (a read-only disk) is reported once a press.
    const bool save = platform::KeyHeld(Key::F5);
    const bool pressed = save && !MenuMouse.SaveKeyHeld;
    MenuMouse.SaveKeyHeld = save;
    // Saves only on the frame F5 goes down, so a failed save is reported once per press.
    if (pressed) SaveMenu(menu, kEditorPage);
    if (platform::KeyHeld(Key::F6)) LoadMenu(menu, kEditorPage);
    // In edit mode no item commands run and the keyboard is not handled.
    return;
  }

  if (MenuItemUnderCursor(menu) != kNone && platform::KeyHeld(Key::MouseLeft)) {
    // The second call returns the same index, which is the item's position in Items. This runs on
    // every frame the left button is held.
    const int i = MenuItemUnderCursor(menu);
    GameHost.RunCommand(menu.Items[static_cast<size_t>(i)].Command);
  }
  // MenuKeys is skipped whenever SettingsTookKeys returns true.
  if (!SettingsTookKeys()) MenuKeys(menu);
}
