// The interface's objects: made once, shown and hidden as groups, and the
// per-frame update that runs the preview and lays out the HUD.
#include "ui/interface.h"

#include <memory>

#include "platform/core/files.h"
#include "platform/scene/image.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"

namespace {

using platform::ImageAlpha;

// One row of the sprite table: a member pointer naming which T_Game_Interface field MakeSprite
// fills, the node name (which also gives the material name), an optional picture path, the alpha
// rule copied into the material, and whether the sprite starts visible.
struct T_Sprite_Def {
  platform::HudSprite* T_Game_Interface::*Field;
  const char* Name;     // also the name of its material
  const char* Picture;  // none: nullptr
  ImageAlpha Alpha;
  bool Shown;
};

// A text has no material or picture, so only the field to fill and the node name are needed.
struct T_Text_Def {
  platform::HudText* T_Game_Interface::*Field;
  const char* Name;
};

// The objects in the order they are made (later ones are drawn on top).
struct T_Interface_Object {
  // Every entry of kObjects sets exactly one of these two pointers, and CreateInterface makes
  // whichever one is set.
  const T_Sprite_Def* Sprite;
  const T_Text_Def* Text;
};

// The three splash sprites start hidden. SetSplashVisible shows and hides them together, and
// LayoutInterface sizes them only while they are visible.
constexpr T_Sprite_Def kSplashPicture{&T_Game_Interface::SplashPicture, "SplashPicture", "textures\\1вид.jpg",
                                       ImageAlpha::Default, false};
constexpr T_Sprite_Def kSplashBorder{&T_Game_Interface::SplashBorder, "SplashBorder", "textures\\рамка.JPG",
                                      ImageAlpha::SuperBlackTransparent, false};
constexpr T_Sprite_Def kSplashOverlay{&T_Game_Interface::SplashOverlay, "SplashOverlay", nullptr,
                                       ImageAlpha::TopLeftPixelTransparent, false};
// The HUD sprites start visible, but with zero size until LayoutInterface places them.
constexpr T_Sprite_Def kHealthIcon{&T_Game_Interface::HealthIcon, "HealthIcon",
                                    "textures\\Интерфейс\\Здоровье.bmp", ImageAlpha::SuperBlackTransparent, true};
constexpr T_Text_Def kHealthText{&T_Game_Interface::HealthText, "HealthText"};
constexpr T_Sprite_Def kAmmoIcon{&T_Game_Interface::AmmoIcon, "AmmoIcon", "textures\\Интерфейс\\Патроны.bmp",
                                  ImageAlpha::SuperBlackTransparent, true};
constexpr T_Text_Def kAmmoText{&T_Game_Interface::AmmoText, "AmmoText"};
constexpr T_Sprite_Def kCashIcon{&T_Game_Interface::CashIcon, "CashIcon", "textures\\Интерфейс\\Баксы.bmp",
                                  ImageAlpha::SuperBlackTransparent, true};
constexpr T_Text_Def kCashText{&T_Game_Interface::CashText, "CashText"};
// Starts with the same picture as weapon 1's icon. ShownWeaponIcon starts at 0, so the first
// layout with weapon 1 loads this picture once more.
constexpr T_Sprite_Def kWeaponIcon{&T_Game_Interface::WeaponIcon, "WeaponIcon",
                                    "textures\\Интерфейс\\Пистолет-1.bmp", ImageAlpha::SuperBlackTransparent, true};

// Each definition appears once, so each field is made once. Texts come right after their icons.
constexpr T_Interface_Object kObjects[] = {
    {&kSplashPicture, nullptr}, {&kSplashBorder, nullptr}, {&kSplashOverlay, nullptr},
    {&kHealthIcon, nullptr},    {nullptr, &kHealthText},   {&kAmmoIcon, nullptr},
    {nullptr, &kAmmoText},      {&kCashIcon, nullptr},     {nullptr, &kCashText},
    {&kWeaponIcon, nullptr},
};

// Interface materials are named after their sprite, so they never clash
// with the menu's or the level's.
std::string MaterialName(const char* sprite) { return std::string("Interface.") + sprite; }

// Returns at once if the field is already set, which lets CreateInterface run on every frame and
// still make each object only once.
void MakeSprite(T_Game_Interface& gi, const T_Sprite_Def& def, platform::Node& root) {
  platform::HudSprite*& field = gi.*def.Field;
  if (field) return;
  field = &root.AddChild<platform::HudSprite>(def.Name);
  field->SetVisible(def.Shown);
  // Zero size keeps the sprite invisible on screen until LayoutInterface computes its size from
  // the screen.
  field->width = 0;
  field->height = 0;
  if (gi.Materials) {
    const std::string name = MaterialName(def.Name);
    platform::Material* m = gi.Materials->Find(name);
    // A material left under the same name is reused, and every setting below overwrites it.
    if (!m) m = &gi.Materials->Add(name);
    m->textureEnabled = true;
    m->textureMode = platform::TextureMode::Replace;
    m->blending = platform::Blending::Transparency;
    m->imageAlpha = def.Alpha;
    m->diffuse.a = 1.0f;
    // Without a library the sprite names no material, so LoadSpritePicture later finds none and
    // only decodes the file.
    field->material = name;
  }
  // The sprite stays, picture or not: a failed load is reported once.
  if (def.Picture) LoadSpritePicture(gi, *field, def.Picture);
}

// Texts have no material. They start black at unit scale.
void MakeText(T_Game_Interface& gi, const T_Text_Def& def, platform::Node& root) {
  platform::HudText*& field = gi.*def.Field;
  if (field) return;
  field = &root.AddChild<platform::HudText>(def.Name);
  field->SetScale(glm::vec3(1.0f));
  field->modulateColor = {0.0f, 0.0f, 0.0f, 1.0f};
  // Every text holds the address of gi.TextFont, so the name and size that UpdateInterface writes
  // there reach all texts, and gi must outlive them.
  field->font = &gi.TextFont;
}

// Calls f on each of the seven HUD nodes that exist and skips null ones. The splash sprites are
// not included.
template <class F>
void ForHud(T_Game_Interface& gi, F f) {
  // The casts give the initializer list one element type, because the icons and texts are
  // different node classes.
  for (platform::Node* n : {static_cast<platform::Node*>(gi.HealthIcon), static_cast<platform::Node*>(gi.AmmoIcon),
                            static_cast<platform::Node*>(gi.CashIcon), static_cast<platform::Node*>(gi.WeaponIcon),
                            static_cast<platform::Node*>(gi.HealthText), static_cast<platform::Node*>(gi.AmmoText),
                            static_cast<platform::Node*>(gi.CashText)})
    if (n) f(*n);
}

// A missing border is taken to mean the splash was never made, and then nothing is changed.
void SetSplashVisible(T_Game_Interface& gi, bool visible) {
  if (!gi.SplashBorder) return;
  for (platform::HudSprite* s : {gi.SplashBorder, gi.SplashPicture, gi.SplashOverlay})
    if (s) s->SetVisible(visible);
}

}  // namespace

// The alpha rule comes from the sprite's own material, or Default without one. If decoding throws,
// the material keeps its old file and picture.
void LoadSpritePicture(T_Game_Interface& gi, platform::HudSprite& sprite, std::string_view file) {
  platform::Material* m = gi.Materials ? gi.Materials->Find(sprite.material) : nullptr;
  const ImageAlpha alpha = m ? m->imageAlpha : ImageAlpha::Default;
  const std::string path = platform::ResolvePath(file).string();
  // Decoded now, so that a missing or broken picture is reported here and
  // the material keeps what it had.
  platform::Image picture = platform::LoadImage(path, alpha);
  // Without a material the decode still runs, so a bad file is reported, but the picture is then
  // dropped.
  if (!m) return;
  // The old texture is forgotten before the new file and picture are set.
  platform::MaterialLibrary::Forget(*m);
  m->textureFile = path;
  m->picture = std::make_unique<platform::Image>(std::move(picture));
  m->pictureTried = true;
}

// The font name is copied only when it differs. A parent with no parent of its own becomes the
// root itself.
void CreateInterface(T_Game_Interface& gi, const platform::Font* font, platform::Node* parent) {
  if (font && gi.TextFont.name != font->name) gi.TextFont.name = font->name;
  if (!parent) return;
  platform::Node& root = parent->Parent() ? *parent->Parent() : *parent;
  for (const T_Interface_Object& object : kObjects) {
    if (object.Sprite) MakeSprite(gi, *object.Sprite, root);
    if (object.Text) MakeText(gi, *object.Text, root);
  }
}

// HealthIcon stands for the whole HUD: if it was never made, nothing is shown.
void ShowHud(T_Game_Interface& gi) {
  if (gi.HealthIcon) ForHud(gi, [](platform::Node& n) { n.SetVisible(true); });
}

void HideHud(T_Game_Interface& gi) {
  if (gi.HealthIcon) ForHud(gi, [](platform::Node& n) { n.SetVisible(false); });
}

void ShowSplash(T_Game_Interface& gi) { SetSplashVisible(gi, true); }
void HideSplash(T_Game_Interface& gi) { SetSplashVisible(gi, false); }

// The order matters. Objects must exist before UpdateSplash can show them, and LayoutInterface
// reads the visibility the splash step has just set, for example to size the border to the full
// screen or to zero.
void UpdateInterface(T_Game_Interface& gi, T_Play_State play, const platform::Font* font, const T_Player_smd& hero,
                     int screenWidth, int screenHeight, platform::Node* parent) {
  // The engine's HUD face at 22 points (-29 pixels at 96 dpi).
  if (font && gi.TextFont.name != font->name) gi.TextFont.name = font->name;
  // Written on every call, so these values win over whatever the passed font holds. Only its name
  // is copied.
  gi.TextFont.height = -29;
  gi.TextFont.size = 22;
  CreateInterface(gi, font, parent);
  UpdateSplash(gi, play);
  LayoutInterface(gi, hero, screenWidth, screenHeight);
}
