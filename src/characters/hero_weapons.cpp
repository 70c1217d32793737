// The hero's weapons: starting values, weapon keys and the fire button, and
// the model in his hand. The shot routines are in hero_shots.cpp.
#include "characters/hero_weapons.h"

#include <exception>
#include <optional>

#include <glm/matrix.hpp>

#include "characters/hero.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/actor.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/window/input.h"
#include "base/player_settings.h"

// Row 0 is empty so that each weapon number indexes its own row; FillWeapons adds Random(range) to
// Damage and BulletSpeed, so the pistol starts at 5000 plus Random(700) speed, while the grenade's
// zero ranges draw nothing.
const std::array<T_Weapon_Start, 5> WeaponStarts = {{
    {},
    {.Ammo = 20, .AmmoMax = 40, .Damage = 25, .DamageRandom = 10, .BulletSpeed = 5000, .SpeedRandom = 700,
     .FireInterval = 0.4f},
    {.Ammo = 50, .AmmoMax = 120, .Damage = 30, .DamageRandom = 20, .BulletSpeed = 4000, .SpeedRandom = 700,
     .FireInterval = 0.1f},
    {.Ammo = 3, .AmmoMax = 10, .Damage = 22, .DamageRandom = 0, .BulletSpeed = 1200, .SpeedRandom = 0,
     .FireInterval = 1.0f},
    {.Ammo = 1, .AmmoMax = 15, .Damage = 88, .DamageRandom = 33, .BulletSpeed = 4000, .SpeedRandom = 700,
     .FireInterval = 0.7f},
}};

// Files under WeaponFolder, one row per weapon number; row 0 is never loaded because
// SwitchWeaponModel checks ValidWeapon first.
const std::array<T_Hand_Model, 5> HandModels = {{
    {"", ""},
    {"WeaponPistol.3DS", "gun_unw_.jpg"},
    {"WeaponRifle.3DS", "gun_unw_.jpg"},
    {"granate.3DS", "granate.jpg"},
    {"WeaponRifle2.3DS", "granate-red2.jpg"},
}};

const char* const WeaponFolder = "Models\\Weapons\\";

namespace {

// AttachHeroWeapon looks this bone up each call; a skeleton without it leaves the hand model where
// it last was.
const char* const kHandBone = "Bip01 R Hand";

// Guards every index into Weapons and HandModels, which hold slots 1 to 4.
bool ValidWeapon(int n) { return n >= WEAPON_PISTOL && n <= WEAPON_PELLETS; }

// The caller has already taken the ammunition; numbers outside 1 to 4 fire nothing.
void Fire(T_Player_smd& hero, int weapon) {
  switch (weapon) {
    case WEAPON_PISTOL: FirePistol(hero); break;
    case WEAPON_RIFLE: FireRifle(hero); break;
    case WEAPON_GRENADE: ThrowGrenade(hero); break;
    case WEAPON_PELLETS: FirePellets(hero); break;
    default: break;
  }
}

}  // namespace

// Overwrites each whole slot, ammunition included, so anything bought or picked up before is
// replaced by the starting values.
void FillWeapons(T_Player_smd& hero) {
  for (int i = WEAPON_PISTOL; i <= WEAPON_PELLETS; ++i) {
    const T_Weapon_Start& s = WeaponStarts[static_cast<size_t>(i)];
    hero.Weapons[static_cast<size_t>(i)] = {
        .Ammo = s.Ammo, .AmmoMax = s.AmmoMax, .Damage = s.Damage, .BulletSpeed = s.BulletSpeed,
        .FireInterval = s.FireInterval};
  }
  // All speeds first, then all damages: the order of the draws is part of a
  // seeded run's result.
  for (int i = WEAPON_PISTOL; i <= WEAPON_PELLETS; ++i)
    if (const int r = WeaponStarts[static_cast<size_t>(i)].SpeedRandom; r > 0)
      hero.Weapons[static_cast<size_t>(i)].BulletSpeed += static_cast<float>(platform::Random(r));
  // With the grenade's ranges at zero this makes six draws: speeds of 1, 2, 4, then damages of 1,
  // 2, 4; giving the grenade a range would insert a draw and shift every later value.
  for (int i = WEAPON_PISTOL; i <= WEAPON_PELLETS; ++i)
    if (const int r = WeaponStarts[static_cast<size_t>(i)].DamageRandom; r > 0)
      hero.Weapons[static_cast<size_t>(i)].Damage += static_cast<float>(platform::Random(r));
}

void HeroWeaponStep(T_Player_smd& hero, float dt) {
  // Weapon1 to Weapon4 are taken as consecutive actions; when several keys are held, the highest
  // number wins because the loop keeps going.
  for (int w = 1; w <= 4; ++w)
    if (platform::KeyHeld(PlayerSettings.Keys[static_cast<size_t>(T_Key_Action::Weapon1) + static_cast<size_t>(w - 1)]))
      hero.CurrentWeapon = w;

  // Without the button nothing below runs, so no fire animation overrides the movement one.
  if (!platform::KeyHeld(platform::Key::MouseLeft)) {
    // The first shot after a press comes one full interval later.
    hero.FireTimer.Remaining = 0;
    return;
  }
  // Firing while holding Forward still pushes the hero at walking pace; throwing a grenade gives
  // no push.
  if (hero.CurrentWeapon != WEAPON_GRENADE) {
    if (ForwardHeld()) {
      PlayHeroAnimation(hero, HERO_WALK_FIRE);
      hero.Moving = true;
      AccelerateHero(hero, {-hero.WalkAccel, 0, 0});
    } else {
      PlayHeroAnimation(hero, HERO_FIRE);
    }
  } else {
    PlayHeroAnimation(hero, HERO_THROW);
  }
  if (ValidWeapon(hero.CurrentWeapon)) {
    T_Weapon_Slot& slot = hero.Weapons[static_cast<size_t>(hero.CurrentWeapon)];
    // A shot comes only when the timer reports a tick and the slot still has ammunition; one unit
    // is spent per call to Fire.
    if (slot.Ammo > 0 && TimerTick(hero.FireTimer, dt, slot.FireInterval) == 0) {
      slot.Ammo -= 1;
      Fire(hero, hero.CurrentWeapon);
    }
  }
  // Set even when standing still, so HeroControl faces the model instead of playing the stand
  // animation over the fire one.
  hero.Moving = true;
}

void LoadWeaponModel(T_Player_smd& hero, const std::string& folder, const std::string& model,
                     const std::string& texture) {
  if (!hero.WeaponModel) {
    // The actor is made once, beside the body; with neither a body nor a world root nothing is
    // loaded and nothing is thrown.
    platform::Node* parent = hero.Body ? hero.Body->Parent() : hero.WorldRoot;
    if (!parent) return;
    hero.WeaponModel = &parent->AddChild<platform::Actor>("HeroWeapon");
  }
  platform::Actor& weapon = *hero.WeaponModel;
  // One library is shared by every hand model and kept across weapon switches.
  if (!hero.WeaponMaterials) hero.WeaponMaterials = std::make_shared<platform::MaterialLibrary>();
  weapon.materials = hero.WeaponMaterials.get();
  // The folder ends in a separator already; the doubled one reads as one.
  const std::string path = folder + "\\" + model;
  // Switching back to a weapon whose file is already loaded skips reading the mesh.
  if (weapon.FileName() != path) weapon.LoadMesh(path);
  weapon.SetScale(1.0f);
  weapon.player.interval = 50;

  const std::string picture = folder + "\\" + texture;
  // Checked after the mesh is loaded, so a missing texture throws with the new mesh in place;
  // SwitchWeaponModel then hides it.
  if (!platform::FileExists(picture)) throw platform::LoadError(picture, "no such texture file");
  const std::string file = platform::ResolvePath(picture).string();
  // The whole model wears the weapon's texture, whatever its parts are called.
  for (const auto& part : weapon.Mesh().parts) {
    platform::Material* m = hero.WeaponMaterials->Find(part.material);
    if (!m) m = &hero.WeaponMaterials->Add(part.material);
    m->textureFile = file;
    m->textureEnabled = true;
    m->textureMode = platform::TextureMode::Modulate;
    platform::MaterialLibrary::Forget(*m);
  }
  AttachHeroWeapon(hero);
}

void SwitchWeaponModel(T_Player_smd& hero) {
  if (hero.CurrentWeapon != hero.ShownWeapon && ValidWeapon(hero.CurrentWeapon)) {
    const T_Hand_Model& row = HandModels[static_cast<size_t>(hero.CurrentWeapon)];
    try {
      LoadWeaponModel(hero, WeaponFolder, row.Model, row.Texture);
      if (hero.WeaponModel) hero.WeaponModel->SetVisible(true);
    } catch (const std::exception& e) {
      // Tried once per change: the hero goes on with an empty hand.
      platform::Log("HERO", std::string("weapon model: ") + e.what());
      if (hero.WeaponModel) hero.WeaponModel->SetVisible(false);
    }
  }
  // Set whether the load worked or the number was valid, so neither case is retried until
  // CurrentWeapon changes again.
  hero.ShownWeapon = hero.CurrentWeapon;
}

void AttachHeroWeapon(T_Player_smd& hero) {
  if (!hero.WeaponModel || !hero.Actor) return;
  const std::optional<glm::mat4> hand = hero.Actor->AbsoluteBoneMatrix(kHandBone);
  // No such bone: the matrix is left as it was.
  if (!hand) return;
  // Its parent carries no transform in the game, but stay right if it does.
  hero.WeaponModel->SetLocalMatrix(glm::inverse(hero.WeaponModel->ParentMatrix()) * *hand);
  hero.WeaponModel->SetScale(1.0f);
}
