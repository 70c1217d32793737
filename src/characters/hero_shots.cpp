// The hero's four shot routines: sound, noise and the launch into the bullet
// ring, from the head along the view.
#include "characters/hero.h"
#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/actor.h"
#include "platform/scene/objects.h"
#include "shots/bullet_pool.h"

namespace {

constexpr double kShotNoise = 2.0;  // seconds bots hear a loud shot

// A straight bullet drawn as a sprite, with a trail and a spread.
struct T_Bullet_Shot {
  const char* Sound;
  const char* Sprite;
  float Size;
  int DamageRandom;
  float Life;
  int Spread;
};
constexpr T_Bullet_Shot kPistolShot{"Pistol-01.wav", "3q.jpg", 360, 5, 0.5f, 5};
constexpr T_Bullet_Shot kRifleShot{"AUG-1.WAV", "3q.jpg", 300, 15, 1.0f, 6};

constexpr const char* kGrenadeModel = "models\\Weapons\\Granate.3DS";
constexpr const char* kGrenadeTexture = "models\\Weapons\\granate-green4.jpg";
constexpr float kGrenadeScale = 1.4f;
constexpr float kGrenadeLife = 1.5f;

constexpr const char* kPelletSound = "SG_MediumExplode.wav";
constexpr const char* kPelletSprite = "2q.jpg";
constexpr float kPelletSize = 44;
constexpr int kPellets = 8;
constexpr float kPelletLife = 1.0f;

// Link_wForm: the parent of the hero's world root.
platform::Node* LinkWorld(const T_Player_smd& hero) {
  if (!hero.WorldRoot) return nullptr;
  return hero.WorldRoot->Parent() ? hero.WorldRoot->Parent() : hero.WorldRoot;
}

// The scene root: the parent of Link_wForm.
platform::Node* SceneRoot(const T_Player_smd& hero) {
  platform::Node* link = LinkWorld(hero);
  if (!link) return nullptr;
  return link->Parent() ? link->Parent() : link;
}

const T_Weapon_Slot& Current(const T_Player_smd& hero) { return hero.Weapons[static_cast<size_t>(hero.CurrentWeapon)]; }

void Aim(const T_Player_smd& hero) {
  AimShot(BulletPool, hero.HeadPoint->AbsolutePosition(), HeroAimVector(hero), Current(hero).BulletSpeed);
}

void RestartAnimation(T_Player_smd& hero) {
  if (hero.Actor) hero.Actor->player.currentFrame = hero.Actor->player.startFrame;
}

void FireBullet(T_Player_smd& hero, const T_Bullet_Shot& shot) {
  if (!hero.HeadPoint) return;
  PlayHeroSound(hero, shot.Sound);
  hero.ShotNoise = kShotNoise;
  SpawnSpriteShot(BulletPool, SceneRoot(hero), shot.Sprite, shot.Size, hero.Name);
  Aim(hero);
  ArmShot(BulletPool, SHOT_BULLET, Current(hero).Damage + static_cast<float>(platform::Random(shot.DamageRandom)),
          shot.Life);
  AddShotTrail(BulletPool, hero.TrailPFX);
  SpreadShot(BulletPool, shot.Spread);
}

}  // namespace

void FirePistol(T_Player_smd& hero) { FireBullet(hero, kPistolShot); }

void FireRifle(T_Player_smd& hero) { FireBullet(hero, kRifleShot); }

void ThrowGrenade(T_Player_smd& hero) {
  if (!hero.HeadPoint) return;
  RestartAnimation(hero);
  try {
    SpawnModelShot(BulletPool, LinkWorld(hero), kGrenadeModel, kGrenadeScale, hero.Name, kGrenadeTexture);
  } catch (const platform::LoadError& e) {
    // The throw is spent; the slot stays idle and the frame goes on.
    platform::Log("HERO", std::string("grenade: ") + e.what());
    return;
  }
  Aim(hero);
  ArmShot(BulletPool, SHOT_GRENADE, Current(hero).Damage, kGrenadeLife);
}

void FirePellets(T_Player_smd& hero) {
  if (!hero.HeadPoint) return;
  PlayHeroSound(hero, kPelletSound);
  hero.ShotNoise = kShotNoise;
  RestartAnimation(hero);
  for (int i = 0; i < kPellets; ++i) {
    SpawnSpriteShot(BulletPool, LinkWorld(hero), kPelletSprite, kPelletSize, hero.Name);
    Aim(hero);
    ArmShot(BulletPool, SHOT_PELLET, Current(hero).Damage, kPelletLife);
    AddShotEffect(BulletPool, hero.RedTrailPFX, 0.1f, 0.01f, 100.0f);
  }
}
