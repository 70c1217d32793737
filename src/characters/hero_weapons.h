// The hero's four weapons: slots and their starting values, weapon keys, the
// fire button paced by the fire timer, the shot routines and the model in
// his right hand.
#pragma once
#include <array>
#include <string>

struct T_Player_smd;

struct T_Weapon_Slot {
  float Ammo = 0;          // a shot needs Ammo > 0 and takes 1
  float AmmoMax = 0;       // the ammunition pick-up fills up to this
  float Damage = 0;        // base damage of a shot
  float BulletSpeed = 0;   // scene units per second
  float FireInterval = 0;  // seconds between shots while the button is held
};

enum T_Weapon_Number { WEAPON_PISTOL = 1, WEAPON_RIFLE = 2, WEAPON_GRENADE = 3, WEAPON_PELLETS = 4 };

// Starting values of one slot: base + Random(range) where a range is given.
struct T_Weapon_Start {
  float Ammo;
  float AmmoMax;
  float Damage;
  int DamageRandom;
  float BulletSpeed;
  int SpeedRandom;
  float FireInterval;
};
extern const std::array<T_Weapon_Start, 5> WeaponStarts;  // 1 to 4 are used

// The model shown in the hand for each weapon, under "Models\Weapons\".
struct T_Hand_Model {
  const char* Model;
  const char* Texture;
};
extern const std::array<T_Hand_Model, 5> HandModels;  // 1 to 4 are used
extern const char* const WeaponFolder;                 // "Models\Weapons\"

// Fills slots 1 to 4; the random values are drawn as the speeds of slots
// 1, 2, 4, then the damages of slots 1, 2, 4.
void FillWeapons(T_Player_smd& hero);

// Weapon keys and the fire button; called by HeroControl.
void HeroWeaponStep(T_Player_smd& hero, float dt);
void FirePistol(T_Player_smd& hero);
void FireRifle(T_Player_smd& hero);
void ThrowGrenade(T_Player_smd& hero);
void FirePellets(T_Player_smd& hero);

// Loads the hand model (unless it is already the model's file) and its
// texture; throws LoadError naming a missing file.
void LoadWeaponModel(T_Player_smd& hero, const std::string& folder, const std::string& model,
                     const std::string& texture);
// Loads the hand model of CurrentWeapon when it changed; a file that fails is
// logged and the model hidden.
void SwitchWeaponModel(T_Player_smd& hero);
// Puts the hand model on the model's "Bip01 R Hand" bone (skipped when the
// skeleton has no such bone).
void AttachHeroWeapon(T_Player_smd& hero);
