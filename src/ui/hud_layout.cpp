// Where the interface's objects go on screen, in per cent of the screen, and
// the numbers the HUD prints.
#include <algorithm>
#include <cstdio>
#include <string>

#include "characters/hero.h"
#include "platform/scene/material.h"
#include "ui/interface.h"

namespace {

// Sizes and centres in per cent: x and widths of the screen width, y and
// heights of the screen height.
struct T_Place {
  float W, H, X, Y;
};

constexpr T_Place kSplashPicture{85.5f, 76.5f, 49.8f, 43.0f};
constexpr T_Place kSplashOverlay{100.0f, 100.0f, 50.0f, 50.0f};
constexpr T_Place kHealthIcon{10.0f, 13.0f, 5.0f, 88.0f};
constexpr T_Place kCashIcon{7.0f, 9.0f, 73.0f, 90.0f};
constexpr T_Place kAmmoIcon{8.0f, 10.0f, 80.0f, 89.0f};
constexpr T_Place kWeaponIcon{13.0f, 9.0f, 93.0f, 90.0f};
// Texts are placed by their top left corner.
constexpr T_Place kHealthText{0, 0, 9.0f, 90.0f};
constexpr T_Place kCashText{0, 0, 66.0f, 90.0f};
constexpr T_Place kAmmoText{0, 0, 82.0f, 90.0f};

constexpr float kFadeInPerFrame = 0.001f;

const char* const kWeaponIcons[] = {
    nullptr,
    "textures\\Интерфейс\\Пистолет-1.bmp",
    "textures\\Интерфейс\\Автомат-1.bmp",
    "textures\\Интерфейс\\Granate-1.bmp",
    "textures\\Интерфейс\\Granate-2.bmp",
};

struct T_Screen {
  float W, H;
  float X(float percent) const { return W * percent / 100.0f; }
  float Y(float percent) const { return H * percent / 100.0f; }
};

void Place(platform::HudSprite* s, const T_Place& p, const T_Screen& screen, bool sized = true) {
  if (!s) return;
  if (sized) {
    s->width = screen.X(p.W);
    s->height = screen.Y(p.H);
  }
  s->SetPosition(screen.X(p.X), screen.Y(p.Y), 0.0f);
}

void PlaceText(platform::HudText* t, const T_Place& p, const T_Screen& screen, double value) {
  if (!t) return;
  t->SetPosition(screen.X(p.X), screen.Y(p.Y), 0.0f);
  t->text = HudNumber(value);
}

void FadeIn(T_Game_Interface& gi) {
  if (!gi.SplashPicture || !gi.Materials) return;
  platform::Material* m = gi.Materials->Find(gi.SplashPicture->material);
  if (!m) return;
  m->diffuse.a = m->diffuse.a < 1.0f ? std::min(1.0f, m->diffuse.a + kFadeInPerFrame) : 1.0f;
}

void ShowWeapon(T_Game_Interface& gi, int weapon) {
  if (!gi.WeaponIcon || weapon == gi.ShownWeaponIcon || weapon < 1 || weapon > 4) return;
  // Taken before the load, so that a missing icon is reported once, not on
  // every frame.
  gi.ShownWeaponIcon = weapon;
  LoadSpritePicture(gi, *gi.WeaponIcon, kWeaponIcons[weapon]);
}

}  // namespace

std::string HudNumber(double value) {
  // Fifteen significant digits, no trailing zeros, the decimal comma of the
  // game's Russian locale.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  std::string s(text);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

void LayoutInterface(T_Game_Interface& gi, const T_Player_smd& hero, int screenWidth, int screenHeight) {
  const T_Screen screen{static_cast<float>(screenWidth), static_cast<float>(screenHeight)};

  if (platform::HudSprite* border = gi.SplashBorder) {
    border->width = border->Visible() ? screen.W : 0.0f;
    border->height = border->Visible() ? screen.H : 0.0f;
    border->SetPosition(screen.W / 2, screen.H / 2, 0.0f);
  }
  if (gi.SplashPicture) Place(gi.SplashPicture, kSplashPicture, screen, gi.SplashPicture->Visible());
  FadeIn(gi);
  if (platform::HudSprite* overlay = gi.SplashOverlay) {
    Place(overlay, kSplashOverlay, screen);
    if (!overlay->Visible()) overlay->width = overlay->height = 0.0f;
  }

  Place(gi.HealthIcon, kHealthIcon, screen);
  PlaceText(gi.HealthText, kHealthText, screen, hero.Health);
  Place(gi.CashIcon, kCashIcon, screen);
  PlaceText(gi.CashText, kCashText, screen, hero.Cash);
  Place(gi.AmmoIcon, kAmmoIcon, screen);
  const int weapon = hero.CurrentWeapon;
  if (weapon >= 0 && weapon < static_cast<int>(hero.Weapons.size()))
    PlaceText(gi.AmmoText, kAmmoText, screen, hero.Weapons[static_cast<size_t>(weapon)].Ammo);
  Place(gi.WeaponIcon, kWeaponIcon, screen);
  ShowWeapon(gi, weapon);
}
