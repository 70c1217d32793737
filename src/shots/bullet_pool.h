// The ring of 67 bullet slots through which every projectile, spark and piece
// of debris flies: launch calls, flight, hit tests on the level and on
// characters. Bursts, sparks and ricochet sounds are the blast code's.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "base/level_rays.h"
#include "base/timers.h"

namespace platform {
class Node;
class DummyCube;
class FreeForm;
class Sprite;
class MaterialLibrary;
class ParticleManager;
class ParticleSource;
}  // namespace platform

// Shot kinds; callers pass the numbers.
constexpr int SHOT_GRENADE = 0;  // mesh, falls, bounces, bursts when slow or spent
constexpr int SHOT_BULLET = 1;   // sprite, straight; sparks, then dies or ricochets
constexpr int SHOT_FALLING = 2;  // sprite, falls and bounces
constexpr int SHOT_SPARK = 3;    // sprite, falls, slows, shrinks; never hits anything
constexpr int SHOT_PELLET = 4;   // sprite, wobbles, slows; bursts at a wall

constexpr int BULLET_SLOTS = 67;

// One slot. The scene objects are made on first use, owned by the scene and
// reused for every later shot in the slot.
struct T_X_Bullet {
  T_Sum_Timer StepTimer;   // the head's step clock; Sum = length (s) of the step just made
  T_Countdown BlastTimer;  // started when the bullet bursts
  platform::Sprite* Sprite = nullptr;      // the visible bullet, pellet or spark
  platform::FreeForm* Mesh = nullptr;      // the visible grenade
  platform::DummyCube* Head = nullptr;     // logical position and direction, moved in steps
  double Damage = 0;
  double Speed = 0;  // scene units per second
  float Life = 0;    // seconds left; <= 0: idle
  int Kind = SHOT_BULLET;
  std::string Owner;  // the shooter's name; it takes no damage from its own bullets
  platform::ParticleSource* Effect = nullptr;  // the sprite's trail, once it has one
};

struct T_Nucleus_Bullets {
  std::array<T_X_Bullet, BULLET_SLOTS> Bullets{};
  int Current = 0;  // the slot the launch calls act on
  // Set once by the start-up: the world root (Link_wForm) that sprites fly
  // under, and the main window's library holding "3q.jpg" and "2q.jpg"
  // (sprites name their material; grenade textures are added here).
  platform::Node* WorldRoot = nullptr;
  platform::MaterialLibrary* SpriteMaterials = nullptr;
};

extern T_Nucleus_Bullets BulletPool;
// World point (w = 1) of the latest accepted hit on the level.
extern glm::vec4 LastHitPoint;

void ClearBullets(T_Nucleus_Bullets& pool);
// Makes every idle slot's scene objects (hidden, under WorldRoot) and its
// trail source (off) ahead of play, so that no shot adds to the scene.
void PrepareShotSlots(T_Nucleus_Bullets& pool);

// Launch, always in this order on the slot the spawn took:
//   SpawnSpriteShot | SpawnModelShot, AimShot, ArmShot,
//   then as needed AddShotTrail | AddShotEffect, SpreadShot.
// Positions and directions are world coordinates.
void SpawnSpriteShot(T_Nucleus_Bullets& pool, platform::Node* parent, std::string_view material, float size,
                     std::string_view owner);
void SpawnModelShot(T_Nucleus_Bullets& pool, platform::Node* parent, std::string_view modelFile, float scale,
                    std::string_view owner, std::string_view textureFile);
void AimShot(T_Nucleus_Bullets& pool, const glm::vec3& position, const glm::vec3& direction, float speed);
void ArmShot(T_Nucleus_Bullets& pool, int kind, float damage, float life);
void AddShotTrail(T_Nucleus_Bullets& pool, platform::ParticleManager* manager);
void AddShotEffect(T_Nucleus_Bullets& pool, platform::ParticleManager* manager, float dispersion, float interval,
                   float scale);
void SpreadShot(T_Nucleus_Bullets& pool, int amount);
// Moves the slot's sprite direction by up to (amount-1)/100 per component
// (reseeding the shared generator from the clock) and hands it to head and mesh.
void JitterDirection(T_X_Bullet& slot, int amount);

// Per frame: flight, then hits on bots, the hero and the level, only on
// frames where a step is due or has just been made.
void FlyBullets(T_Nucleus_Bullets& pool, double stepPeriod, double frameTime);
void FlyBullet(T_X_Bullet& slot, double stepPeriod, double frameTime);
void HitLevelMesh(T_Nucleus_Bullets& pool, platform::FreeForm* mesh, double frameTime);
void HitLevel(T_Nucleus_Bullets& pool, T_X_Bullet& slot, platform::FreeForm* mesh);
// The stretches of the last character hits, from the shot's start to the
// point hit, newest at (Count - 1) % size: for checks that no hit went
// through a wall.
struct T_Hit_Stretch {
  glm::vec3 From{0.0f}, To{0.0f};
};
struct T_Character_Hits {
  std::array<T_Hit_Stretch, 16> Last{};
  unsigned long long Count = 0;
};
extern T_Character_Hits CharacterHits;

// Whether the slot's last step hit the target (its own ray test). A face of
// the level nearer along the same stretch than the target stops the shot
// first: then the target is not hit, and the level test meets the wall.
bool HitTarget(T_X_Bullet& slot, platform::Node* target, double frameTime,
               std::span<const T_Level_Mesh> level = {});
// Every slot's HitTarget on one target; the damage of the last slot in index
// order that hit it, leaving out the shots of its own (owner targetName).
double HitDamage(T_Nucleus_Bullets& pool, platform::Node* target, std::string_view targetName, double frameTime,
                 std::span<const T_Level_Mesh> level = {});
// A step is due or has just been made: hits are tested only then.
bool StepDue(const T_X_Bullet& slot);
void KillBullet(T_X_Bullet& slot);
void PlaceBullet(T_X_Bullet& slot, const glm::vec3& point);
glm::vec3 BulletPosition(const T_X_Bullet& slot);
glm::vec3 BulletDirection(const T_X_Bullet& slot);
// Where the head stood before its last step.
glm::vec3 StepStart(const T_X_Bullet& slot);

// What the ring calls in the blast code: a burst when due, four sparks at a
// wall hit, the ricochet sound at the head.
void CheckBlast(T_X_Bullet& slot);
void EmitSparks(T_Nucleus_Bullets& pool, T_X_Bullet& slot, platform::FreeForm* mesh, const glm::vec3& point,
                const glm::vec3& normal);
void PlayRicochet(T_X_Bullet& slot);
// Gives every slot's head its ricochet emitters ahead of play.
void PrepareRicochets(T_Nucleus_Bullets& pool);
